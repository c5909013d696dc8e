#include "MessageBox.h"

namespace {

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, QString::fromLatin1(kAppTitle), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

void showInformation(QWidget* parent, const QString& text) { showBox(parent, QMessageBox::Information, text); }

void showWarning(QWidget* parent, const QString& text) { showBox(parent, QMessageBox::Warning, text); }
