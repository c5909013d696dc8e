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

QColor colourOf(char code)
{
    switch (code) {
    case 'K': return QColor(0, 0, 0);
    case 'R': return QColor(255, 0, 0);
    case 'O': return QColor(255, 192, 128);
    default: return QColor(0, 0, 0, 0);
    }
}

}  // namespace

QImage appIconImage(int size)
{
    QImage sprite(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            sprite.setPixelColor(x, y, colourOf(kSprite[y][x]));
    return sprite.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QIcon appIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 128})
        icon.addPixmap(QPixmap::fromImage(appIconImage(size)));
    return icon;
}
