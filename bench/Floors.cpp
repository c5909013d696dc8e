/*
 * Does by hand, with plain pixel writes, bit masks and POSIX calls, what the editor does through
 * its own layers, to give the benchmarks something to divide by. The drawing functions decode a
 * frame's two bit planes into palette colours, and BareCanvasWindow goes the other way, setting
 * plane bits and showing the changed cell. The file functions open and close the ROM on each call,
 * so that cost is part of what is timed. Failures are thrown, which timeOneIteration() turns into
 * a benchmark error.
 */
#include "bench/Floors.h"

#include "ui/frmMain.h"
#include "ui/PictureBox.h"
#include "ui/SpriteCanvas.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace {

// The caller owns the descriptor. Each one closes it before testing its results, so a throw does
// not leak it.
int openRom(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    return fd;
}

// Shows an image, the part that needs painting only.
class ImageWidget : public QWidget {
public:
    ImageWidget(QWidget* parent, const QImage& image) : QWidget(parent), image_(image)
    {
        // Qt then skips erasing the background before a paint, which holds because the image
        // covers the whole widget.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.drawImage(event->rect(), image_, event->rect());
    }

private:
    // A reference, not a copy: pixels that BareCanvasWindow::paint() writes into its image appear
    // at the next repaint.
    const QImage& image_;
};

// A row is two bytes, the low plane first, with the leftmost pixel in bit 7. Row bytes 0x80 and
// 0xC0 give column 0 the index 1 + 2 = 3 and column 1 the index 0 + 2 = 2.
std::uint8_t colourIndexAt(const modCore::Tile& tile, std::size_t row, int column)
{
    const int low = (tile[2 * row] >> (7 - column)) & 1;
    const int high = (tile[2 * row + 1] >> (7 - column)) & 1;
    return std::uint8_t(low + 2 * high);
}

}  // namespace

// The image must have 32-bit pixels and measure at least 128 x 128, as nothing here checks it.
// Tiles lie left to right, then top to bottom: frame pixel px = 9, py = 3 comes from tile 1, row
// 3, column 1.
void drawStraightIntoImage(QImage& image, const modCore::SpriteFrame& frame, const modCore::SpritePalette& palette)
{
    std::array<QRgb, 4> argb{};
    for (std::size_t k = 0; k < 4; ++k) argb[k] = modCore::opaqueArgb(palette[k]);
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int py = 0; py < 16; ++py) {
        // The 16 colours of this row of frame pixels, then its 8 image lines.
        std::array<QRgb, 16> row{};
        for (int px = 0; px < 16; ++px)
            row[std::size_t(px)] = argb[colourIndexAt(frame.tiles[std::size_t((py >= 8 ? 2 : 0) + (px >= 8 ? 1 : 0))],
                                                      std::size_t(py % 8), px % 8)];
        for (int y = py * modCore::kCellSize; y < (py + 1) * modCore::kCellSize; ++y) {
            // Lines are found through the stride, since an image line may be longer than its
            // pixels.
            auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
            for (int x = 0; x < 128; ++x) line[x] = row[std::size_t(x / modCore::kCellSize)];
        }
    }
}

BareCanvasWindow::BareCanvasWindow(const frmMain& editor)
    : window_(std::make_unique<QMainWindow>()), image_(128, 128, QImage::Format_RGB32)
{
    image_.fill(Qt::gray);
    auto* client = new QWidget(window_.get());
    window_->setCentralWidget(client);
    canvas_ = new ImageWidget(client, image_);
    // The position is taken relative to the editor's central widget, so the editor must already be
    // laid out.
    canvas_->setGeometry(QRect(editor.picSprite->mapTo(editor.centralWidget(), QPoint(0, 0)), QSize(128, 128)));
    window_->setFixedSize(editor.size());
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get())) throw std::runtime_error("the bare canvas window was never shown");
}

BareCanvasWindow::~BareCanvasWindow() = default;

void BareCanvasWindow::paint(modCore::SpriteFrame& frame, float x, float y, std::uint8_t colourIndex,
                             modCore::Colour colour)
{
    // Written as a negated range test so that NaN, which fails every comparison, is turned away
    // too.
    if (!(x >= 0.0f && x < 128.0f && y >= 0.0f && y < 128.0f)) return;
    const int px = int(x) / modCore::kCellSize;
    const int py = int(y) / modCore::kCellSize;
    modCore::Tile& tile = frame.tiles[std::size_t((py >= 8 ? 2 : 0) + (px >= 8 ? 1 : 0))];
    const std::size_t row = std::size_t(py % 8);
    // For px = 10 the column is 2 and the mask 0x20. Each plane byte has that bit cleared and then
    // set again if the colour index needs it, leaving the other seven pixels alone.
    const auto bit = std::uint8_t(0x80u >> (px % 8));
    tile[2 * row] = std::uint8_t((tile[2 * row] & ~bit) | (colourIndex & 1 ? bit : 0));
    tile[2 * row + 1] = std::uint8_t((tile[2 * row + 1] & ~bit) | (colourIndex & 2 ? bit : 0));
    const QRect cell(px * modCore::kCellSize, py * modCore::kCellSize, modCore::kCellSize, modCore::kCellSize);
    const QRgb pixel = modCore::opaqueArgb(colour);
    for (int line8 = cell.top(); line8 <= cell.bottom(); ++line8) {
        auto* line = reinterpret_cast<QRgb*>(image_.bits() + line8 * image_.bytesPerLine());
        // QRect::right() is the last column inside the cell, so the end of the fill is one past
        // it: a cell at 16 has right() 23 and fills up to, not including, 24.
        std::fill(line + cell.left(), line + cell.right() + 1, pixel);
    }
    // Only queues the repaint; it happens when the caller runs the event loop, which must be
    // inside the timed part to count.
    canvas_->update(cell);
}

void drawWithBitOperations(modCore::Canvas& canvas, const modCore::SpriteFrame& frame,
                           const modCore::SpritePalette& palette)
{
    constexpr int kTileLeft[] = {0, 64, 0, 64};
    constexpr int kTileTop[] = {0, 0, 64, 64};
    for (std::size_t t = 0; t < modCore::kTilesPerFrame; ++t) {
        const modCore::Tile& tile = frame.tiles[t];
        for (std::size_t j = 0; j < modCore::kTileBytes; j += 2) {
            // In tile 3, j = 4 is row 2, so y is 2 * 8 + 64 = 80, and column 1 lands at x = 8 + 64
            // = 72.
            const float y = float(int(j / 2) * modCore::kCellSize + kTileTop[t]);
            for (int c = 0; c < 8; ++c) {
                const int low = (tile[j] >> (7 - c)) & 1;
                const int high = (tile[j + 1] >> (7 - c)) & 1;
                canvas.fillBox(float(c * modCore::kCellSize + kTileLeft[t]), y, palette[std::size_t(low + 2 * high)]);
            }
        }
    }
    canvas.refresh();
}

void readWithPosix(const std::string& path, std::int64_t offset, std::span<std::uint8_t> bytes)
{
    const int fd = openRom(path);
    const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), off_t(offset));
    ::close(fd);
    // Catches an error as well as a short read, since pread() returns -1 on failure.
    if (got != ssize_t(bytes.size())) throw std::runtime_error("short read from " + path);
}

void writeWithPosix(const std::string& path, std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    const int fd = openRom(path);
    const ssize_t put = ::pwrite(fd, bytes.data(), bytes.size(), off_t(offset));
    // Waits until the data has been handed to the storage device, usually the bulk of the time
    // measured.
    const int synced = ::fsync(fd);
    ::close(fd);
    if (put != ssize_t(bytes.size()) || synced != 0) throw std::runtime_error("cannot write to " + path);
}

void checkedWriteWithPosix(const std::string& path, std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    const int fd = openRom(path);
    struct stat status {};
    std::array<std::uint8_t, modCore::kFrameBytes> original{};
    // Must come before the write, after which the old bytes are gone. The outcome is kept and
    // judged once the descriptor is closed.
    const bool checked = ::fstat(fd, &status) == 0
        && ::pread(fd, original.data(), original.size(), off_t(offset)) == ssize_t(original.size());
    const ssize_t put = ::pwrite(fd, bytes.data(), bytes.size(), off_t(offset));
    const int synced = ::fsync(fd);
    ::close(fd);
    if (!checked || put != ssize_t(bytes.size()) || synced != 0) throw std::runtime_error("cannot write to " + path);
}
