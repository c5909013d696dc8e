#include "Floors.h"

#include "PictureBox.h"
#include "SpriteCanvas.h"
#include "frmMain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

namespace {

int openRom(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    return fd;
}

}  // namespace

void drawWithBitOperations(modCore::Canvas& canvas, const modCore::SpriteFrame& frame,
                           const modCore::SpritePalette& palette)
{
    constexpr int kTileLeft[] = {0, 64, 0, 64};
    constexpr int kTileTop[] = {0, 0, 64, 64};
    for (std::size_t t = 0; t < modCore::kTilesPerFrame; ++t) {
        const modCore::Tile& tile = frame.tiles[t];
        for (std::size_t j = 0; j < modCore::kTileBytes; j += 2) {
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

void paintWithBitOperations(frmMain& window, float x, float y)
{
    if (!(x >= 0.0f && x < 128.0f && y >= 0.0f && y < 128.0f)) return;
    const int px = int(x) / modCore::kCellSize;
    const int py = int(y) / modCore::kCellSize;
    modCore::Tile& tile = window.core.Sprite.tiles[std::size_t((py >= 8 ? 2 : 0) + (px >= 8 ? 1 : 0))];
    const std::size_t row = std::size_t(py % 8);
    const auto bit = std::uint8_t(0x80u >> (px % 8));
    const std::uint8_t colour = window.core.CurColor;
    tile[2 * row] = std::uint8_t((tile[2 * row] & ~bit) | (colour & 1 ? bit : 0));
    tile[2 * row + 1] = std::uint8_t((tile[2 * row + 1] & ~bit) | (colour & 2 ? bit : 0));
    window.picSprite->fillBox(float(px * modCore::kCellSize), float(py * modCore::kCellSize),
                              window.picPallette[colour]->backColor());
}

void readWithPosix(const std::string& path, std::int64_t offset, std::span<std::uint8_t> bytes)
{
    const int fd = openRom(path);
    const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), off_t(offset));
    ::close(fd);
    if (got != ssize_t(bytes.size())) throw std::runtime_error("short read from " + path);
}

void writeWithPosix(const std::string& path, std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    const int fd = openRom(path);
    const ssize_t put = ::pwrite(fd, bytes.data(), bytes.size(), off_t(offset));
    const int synced = ::fsync(fd);
    ::close(fd);
    if (put != ssize_t(bytes.size()) || synced != 0) throw std::runtime_error("cannot write to " + path);
}

void checkedWriteWithPosix(const std::string& path, std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    const int fd = openRom(path);
    struct stat status {};
    std::array<std::uint8_t, modCore::kFrameBytes> original{};
    const bool checked = ::fstat(fd, &status) == 0
        && ::pread(fd, original.data(), original.size(), off_t(offset)) == ssize_t(original.size());
    const ssize_t put = ::pwrite(fd, bytes.data(), bytes.size(), off_t(offset));
    const int synced = ::fsync(fd);
    ::close(fd);
    if (!checked || put != ssize_t(bytes.size()) || synced != 0) throw std::runtime_error("cannot write to " + path);
}
