#include "ui/MessageBox.h"

namespace ui {

namespace {

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    // A text may join its lines with CR LF, as About does; the box is handed
    // plain line feeds, so that no platform's text layout shows the CR as a
    // character of its own.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(icon, QString::fromLatin1(kAppTitle), shown, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

void showInformation(QWidget* parent, const QString& text) { showBox(parent, QMessageBox::Information, text); }

void showWarning(QWidget* parent, const QString& text) { showBox(parent, QMessageBox::Warning, text); }

}  // namespace ui
