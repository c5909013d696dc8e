#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace ui {

constexpr const char* kAppTitle = "Brimvale Sprite Editor";

// Modal message boxes with one OK button, titled with the program's name.
void showInformation(QWidget* parent, const QString& text);
void showWarning(QWidget* parent, const QString& text);

}  // namespace ui
