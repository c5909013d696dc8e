#pragma once

#include "tests/support/window/MessageCatcher.h"
#include "ui/frmMain.h"

#include <QRect>
#include <QScrollBar>
#include <QString>
#include <QStyle>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A fresh window per test, created the way the program creates it.
std::unique_ptr<frmMain> makeWindow();

// A fresh window, shown and made the active one, so that keys reach its focus.
std::unique_ptr<frmMain> activeWindow();

// A ROM image file in a temporary folder, filled with a byte pattern that
// differs from offset to offset so that a misplaced transfer shows.
class TempRom {
public:
    explicit TempRom(std::int64_t size = 1 << 20, const QString& name = QStringLiteral("game.gbc"));

    QString path() const { return path_; }
    QString dir() const { return dir_.path(); }
    std::vector<std::uint8_t> bytes() const;
    void write(const std::vector<std::uint8_t>& bytes) const;
    static std::uint8_t patternByte(std::int64_t offset);

private:
    QTemporaryDir dir_;
    QString path_;
};

// The bytes of a regular file; empty for anything else.
std::vector<std::uint8_t> readFileBytes(const QString& path);

// The colour of a widget's pixel as it is painted on the screen, 0x00BBGGRR.
std::uint32_t screenPixel(QWidget* widget, int x, int y);

// Where a part of a scroll bar (the thumb, an arrow) lies now, in the bar's
// own pixels, as its style lays it out.
QRect scrollBarPart(const QScrollBar* bar, QStyle::SubControl part);
