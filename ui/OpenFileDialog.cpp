#include "ui/OpenFileDialog.h"

#include <QFileDialog>
#include <QSettings>

namespace ui {

namespace {

// The toolkit's file dialog reads its history, last folder and view from the
// toolkit's settings file when it opens and writes them back when it closes.
// The editor keeps nothing between runs, so those settings are placed in a
// folder under /dev/null, which can never exist: no settings file is read,
// created or written, nor a folder made for one.
void keepNoSettings()
{
    for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
        QSettings::setPath(QSettings::NativeFormat, scope, QStringLiteral("/dev/null"));
}

}  // namespace

QStringList OpenFileDialog::nameFilters()
{
    QStringList filters;
    const QStringList parts = QString::fromLatin1(kFilter).split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'));
        // "*.*" means every file, also those without a dot in their name.
        patterns.replaceInStrings(QStringLiteral("*.*"), QStringLiteral("*"));
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

void OpenFileDialog::showOpen(QWidget* parent)
{
    keepNoSettings();
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgMain"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The labels already name their patterns, so the dialog shows them as they are.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(nameFilters());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        fileName_ = dialog.selectedFiles().constFirst();
}

}  // namespace ui
