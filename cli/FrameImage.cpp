#include "FrameImage.h"

#include "DisplayColours.h"

#include <cstdio>

namespace cli {

namespace {

bool hasUsablePalette(const QImage& image, bool palettePng)
{
    const bool indexed = image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
                         image.format() == QImage::Format_MonoLSB;
    return palettePng && indexed && image.colorCount() > 0 && image.colorCount() <= 4;
}

std::string hexColour(QRgb pixel)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", qRed(pixel), qGreen(pixel), qBlue(pixel));
    return text;
}

std::string refusalFor(const QImage& image, bool palettePng, int x, int y, QRgb pixel)
{
    std::string text = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + hexColour(pixel);
    if (qAlpha(pixel) != 255) {
        text += " with alpha " + std::to_string(qAlpha(pixel)) +
                " of 255; a pixel must be fully opaque or fully transparent";
    } else {
        text += ", which is neither a display colour (#FFFFFF, #FFC080, #FF0000, #000000) nor a grey "
                "(#FFFFFF, #AAAAAA, #555555, #000000)";
    }
    if (palettePng && image.colorCount() > 4) {
        text += "; the image's palette has " + std::to_string(image.colorCount()) +
                " entries, more than four, so each pixel is taken by its colour";
    }
    return text;
}

}  // namespace

QImage framesToImage(std::span<const modCore::SpriteFrame> frames)
{
    QImage image(kFrameSide, kFrameSide * static_cast<int>(frames.size()), QImage::Format_Indexed8);
    image.setColorTable(defaultColourTable());
    for (std::size_t f = 0; f < frames.size(); ++f) {
        for (int y = 0; y < kFrameSide; ++y) {
            for (int x = 0; x < kFrameSide; ++x) {
                image.setPixel(x, kFrameSide * static_cast<int>(f) + y, static_cast<uint>(frames[f].pixel(x, y)));
            }
        }
    }
    return image;
}

ImageFrames framesFromImage(const QImage& image, bool palettePng)
{
    const bool byIndex = hasUsablePalette(image, palettePng);
    const QImage colours = byIndex ? image : image.convertToFormat(QImage::Format_ARGB32);

    ImageFrames result;
    result.frames.resize(static_cast<std::size_t>(image.height() / kFrameSide));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            std::optional<int> index;
            if (byIndex) {
                index = image.pixelIndex(x, y);
            } else {
                index = colourIndexOf(colours.pixel(x, y));
            }
            if (!index) {
                result.frames.clear();
                result.refusal = refusalFor(image, palettePng, x, y, colours.pixel(x, y));
                return result;
            }
            result.frames[static_cast<std::size_t>(y / kFrameSide)].setPixel(x, y % kFrameSide, *index);
        }
    }
    return result;
}

}  // namespace cli
