#include "AppIcon.h"

#include <QPainter>

#include <array>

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
    // same nearest-pixel scaling at every size.
    QImage icon(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(icon.scanLine(y));
        const char* row = kSprite[std::size_t(y * 16 / size)];
        for (int x = 0; x < size; ++x) line[x] = colourOf(row[x * 16 / size]);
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
