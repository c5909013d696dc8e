/*
 * Converts between sprite frames and images in which the frames are stacked from top to bottom.
 * Export writes each pixel's colour index straight into a palette image. Import first turns the
 * whole image into a flat list of colour indices, row by row, and only then cuts it into frames,
 * so a refused pixel leaves no frames behind. Refusals are texts that name the first offending
 * pixel, and an empty text means success.
 */
#include "FrameImage.h"

#include "DisplayColours.h"

#include <cstdio>
#include <optional>

namespace cli {

namespace {

std::string hexColour(QRgb pixel)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", qRed(pixel), qGreen(pixel), qBlue(pixel));
    return text;
}

std::string pixelName(int x, int y)
{
    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// Called for a pixel without a colour index. Full transparency counts as index 0, so an alpha
// other than 255 here means a partly transparent pixel.
std::string colourRefusal(int x, int y, QRgb pixel)
{
    std::string text = pixelName(x, y) + " is " + hexColour(pixel);
    if (qAlpha(pixel) != 255) {
        return text + " with alpha " + std::to_string(qAlpha(pixel)) +
               " of 255; a pixel must be fully opaque or fully transparent";
    }
    return text + ", which is neither a display colour (#FFFFFF, #FFC080, #FF0000, #000000) nor a grey "
                  "(#FFFFFF, #AAAAAA, #555555, #000000)";
}

// A palette image is read by colour unless a pixel uses an entry of a colour
// that no rule knows; then the indices themselves are the colour indices.
bool readsByColour(const PngImage& image)
{
    // Only entries that some pixel uses count, so odd colours in unused entries do not change how
    // the image is read. Each index must lie within the palette, which is why colourIndices runs
    // indexBeyondPalette first.
    std::vector<bool> used(image.palette.size(), false);
    for (const int index : image.indices) {
        used[static_cast<std::size_t>(index)] = true;
    }
    for (std::size_t entry = 0; entry < used.size(); ++entry) {
        if (used[entry] && !colourIndexOf(image.palette[entry])) {
            return false;
        }
    }
    return true;
}

// The first pixel, in reading order, whose index has no palette entry.
std::string indexBeyondPalette(const PngImage& image)
{
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const int index = image.indexAt(x, y);
            if (index >= static_cast<int>(image.palette.size())) {
                return pixelName(x, y) + " has palette index " + std::to_string(index) + ", but the palette has " +
                       std::to_string(image.palette.size()) + " entries";
            }
        }
    }
    return {};
}

// The colour index of each pixel, or the refusal of the first one that has none.
std::string colourIndices(const PngImage& image, std::vector<int>& indices)
{
    indices.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    if (!image.indexed) {
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const std::optional<int> index = colourIndexOf(image.colourAt(x, y));
                if (!index) {
                    return colourRefusal(x, y, image.colourAt(x, y));
                }
                indices[static_cast<std::size_t>(y * image.width + x)] = *index;
            }
        }
        return {};
    }

    if (std::string refusal = indexBeyondPalette(image); !refusal.empty()) {
        return refusal;
    }
    // Decided once for the whole image, so that pixels read by colour and pixels read by index are
    // never mixed.
    const bool byColour = readsByColour(image);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const int entry = image.indexAt(x, y);
            const QRgb colour = image.palette[static_cast<std::size_t>(entry)];
            // By colour, the lookup has a value because readsByColour tried every used entry. By
            // index, the colour is ignored: if one used entry is green, entry 2 means index 2
            // whatever its colour, and entry 5 is refused.
            if (byColour) {
                indices[static_cast<std::size_t>(y * image.width + x)] = *colourIndexOf(colour);
            } else if (entry <= 3) {
                indices[static_cast<std::size_t>(y * image.width + x)] = entry;
            } else {
                return pixelName(x, y) + " is palette entry " + std::to_string(entry) + " (" + hexColour(colour) +
                       "); the image's pixels use palette colours that are neither display colours nor greys, so "
                       "each pixel is taken by its palette index, and only entries 0 to 3 are colour indices";
            }
        }
    }
    return {};
}

}  // namespace

QImage framesToImage(std::span<const modCore::SpriteFrame> frames)
{
    QImage image(kFrameSide, kFrameSide * static_cast<int>(frames.size()), QImage::Format_Indexed8);
    // The table must be set before the pixels, as setPixel on an indexed image rejects an index
    // that has no entry in it.
    image.setColorTable(defaultColourTable());
    for (std::size_t f = 0; f < frames.size(); ++f) {
        for (int y = 0; y < kFrameSide; ++y) {
            for (int x = 0; x < kFrameSide; ++x) {
                // Frame f starts at row f * kFrameSide, and the pixel's value is itself the
                // palette index.
                image.setPixel(x, kFrameSide * static_cast<int>(f) + y, static_cast<uint>(frames[f].pixel(x, y)));
            }
        }
    }
    return image;
}

// The image must be no wider than kFrameSide and a whole number of frames high. The division below
// rounds down, so leftover rows would belong to a frame that was not created.
ImageFrames framesFromImage(const PngImage& image)
{
    ImageFrames result;
    std::vector<int> indices;
    result.refusal = colourIndices(image, indices);
    if (!result.refusal.empty()) {
        return result;
    }
    result.frames.resize(static_cast<std::size_t>(image.height / kFrameSide));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // y / kFrameSide picks the frame and y % kFrameSide the row in it, the reverse of the
            // stacking in framesToImage.
            result.frames[static_cast<std::size_t>(y / kFrameSide)].setPixel(
                x, y % kFrameSide, indices[static_cast<std::size_t>(y * image.width + x)]);
        }
    }
    return result;
}

}  // namespace cli
