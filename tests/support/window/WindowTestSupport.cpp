/*
 * Helpers for the window tests: they build windows, make ROM files with known content, read files
 * back and sample painted pixels. TempRom fills its file from patternByte, so a test can tell from
 * the bytes alone which offset was read or written. Setup that fails throws, which ends the test
 * at once.
 */
#include "tests/support/window/WindowTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QStyleOptionSlider>
#include <QTest>

#include <stdexcept>

std::unique_ptr<frmMain> makeWindow() { return std::make_unique<frmMain>(); }

std::unique_ptr<frmMain> activeWindow()
{
    auto window = makeWindow();
    window->show();
    QApplication::setActiveWindow(window.get());
    // Activation arrives through the event loop, so the wait has to run it before keys can reach
    // the window.
    if (!QTest::qWaitForWindowActive(window.get())) throw std::runtime_error("the window never became active");
    return window;
}

// The quotient breaks the repeat every 256 bytes that offset * 7 alone would have: offset 0 gives
// 0, while offset 256 gives (1792 + 1) & 0xFF = 1.
std::uint8_t TempRom::patternByte(std::int64_t offset) { return std::uint8_t((offset * 7 + offset / 251) & 0xFF); }

TempRom::TempRom(std::int64_t size, const QString& name)
{
    // Set before write(), which opens path_.
    path_ = dir_.filePath(name);
    std::vector<std::uint8_t> content(static_cast<std::size_t>(size));
    for (std::int64_t i = 0; i < size; ++i) content[std::size_t(i)] = patternByte(i);
    write(content);
}

void TempRom::write(const std::vector<std::uint8_t>& bytes) const
{
    QFile file(path_);
    // Truncating makes the new content replace the old entirely, so a shorter vector also shortens
    // the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot create test ROM");
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

std::vector<std::uint8_t> TempRom::bytes() const { return readFileBytes(path_); }

std::vector<std::uint8_t> readFileBytes(const QString& path)
{
    // Only regular files: opening a pipe would wait for a writer.
    if (!QFileInfo(path).isFile()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

std::uint32_t screenPixel(QWidget* widget, int x, int y)
{
    const QImage image = widget->grab().toImage();
    const QColor colour = image.pixelColor(x, y);
    // Red goes into the lowest byte: red 255, green 192, blue 128 gives 0x80C0FF.
    return std::uint32_t(colour.red()) | std::uint32_t(colour.green()) << 8 | std::uint32_t(colour.blue()) << 16;
}

QRect scrollBarPart(const QScrollBar* bar, QStyle::SubControl part)
{
    // The style computes the layout from this option, so range, position and page step must be
    // copied from the bar for the thumb to land where it is now.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    if (bar->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}
