#include "ui/AppIcon.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace ui {

namespace {

// K black, R red, O light orange, '.' transparent.
constexpr std::array<const char*, 16> kSprite = {
    ".....KKKKKK.....",
    "....KRRRRRRK....",
    "...KRRRRRRRRK...",
    "...KKKKKKKKKKK..",
    "...KOOKOOKOOK...",
    "...KOOKOOKOOK...",
    "....KOOOOOOK....",
    ".....KKOOKK.....",
    "...KKRRRRRRKK...",
    "..KOKRRRRRRKOK..",
    "..KOKRRRRRRKOK..",
    "...KKRRRRRRKK...",
    "....KKKKKKKK....",
    "....KRRKKRRK....",
    "....KKK..KKK....",
    "...KKKK..KKKK...",
};

QRgb colourOf(char code)
{
    switch (code) {
    case 'K': return qRgb(0, 0, 0);
    case 'R': return qRgb(255, 0, 0);
    case 'O': return qRgb(255, 192, 128);
    default: return qRgba(0, 0, 0, 0);
    }
}

}  // namespace

QImage appIconImage(int size)
{
    // Each icon pixel takes the colour of the sprite pixel it enlarges, the
    // same nearest-pixel scaling at every size: icon column x shows sprite
    // column x * 16 / size, so sprite column c covers the icon columns from
    // ceil(c * size / 16) up to ceil((c + 1) * size / 16). Icon rows that
    // enlarge the same sprite row are copies of the first of them.
    QImage icon(size, size, QImage::Format_ARGB32);
    auto firstColumn = [size](int c) { return (c * size + 15) / 16; };
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(icon.scanLine(y));
        const int spriteRow = y * 16 / size;
        if (y > 0 && (y - 1) * 16 / size == spriteRow) {
            std::copy_n(reinterpret_cast<const QRgb*>(icon.constScanLine(y - 1)), size, line);
            continue;
        }
        const char* row = kSprite[std::size_t(spriteRow)];
        for (int c = 0; c < 16; ++c) std::fill(line + firstColumn(c), line + firstColumn(c + 1), colourOf(row[c]));
    }
    return icon;
}

QIcon appIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 128})
        icon.addPixmap(QPixmap::fromImage(appIconImage(size)));
    return icon;
}

}  // namespace ui
