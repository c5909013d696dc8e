#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace ui {

// The open-file dialog. It keeps the name of the file the user accepted for
// the life of the window; cancelling leaves the name as it was.
class OpenFileDialog {
public:
    // Label and patterns alternating, separated by "|".
    static constexpr const char* kFilter = "Gameboy Roms (*.gbc, *.gb)|*.gbc;*.gb|All Files (*.*)|*.*";

    // The filter list in the toolkit's form, one "label (patterns)" per entry.
    static QStringList nameFilters();

    QString fileName() const { return fileName_; }
    void setFileName(const QString& fileName) { fileName_ = fileName; }

    // Shows the dialog modally; accepts only files that exist. The dialog
    // neither reads nor keeps any history or last folder between runs.
    void showOpen(QWidget* parent);

private:
    QString fileName_;
};

}  // namespace ui
