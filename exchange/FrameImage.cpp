#include "exchange/FrameImage.h"

#include "exchange/DisplayColours.h"
#include "rom/FrameMath.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace exchange {

namespace {

// The pixel's place: in the image, or in its frame when the image is the
// frames of a file that holds them apart.
std::string pixelName(const formats::image::Image& image, int x, int y)
{
    if (image.frameHeight > 0) {
        return "frame " + std::to_string(y / image.frameHeight) + ", pixel (" + std::to_string(x) + ", " +
               std::to_string(y % image.frameHeight) + ")";
    }
    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// The pixel's place and colour; for a palette image, its entry as well.
std::string colourRefusal(const formats::image::Image& image, int x, int y, formats::Argb pixel, const ColourRule& rule,
                          std::optional<int> entry = {})
{
    std::string text = pixelName(image, x, y) + " is " +
                       (entry ? "palette entry " + std::to_string(*entry) + " (" + hexColour(pixel) + ")"
                              : hexColour(pixel));
    if (formats::alphaOf(pixel) != 255) {
        return text + " with alpha " + std::to_string(formats::alphaOf(pixel)) +
               " of 255; a pixel must be fully opaque or fully transparent";
    }
    return text + ", which is " + rule.colourNames();
}

// A palette image is read by colour unless, without a palette of the rule's,
// a pixel uses an entry of a colour that the rule does not know; then the
// indices themselves are the colour indices. used marks the entries that
// some pixel uses.
bool readsByColour(const formats::image::Image& image, const ColourRule& rule, const std::vector<char>& used)
{
    if (rule.hasPalette()) {
        return true;
    }
    for (std::size_t entry = 0; entry < used.size(); ++entry) {
        if (used[entry] != 0 && !rule.indexOf(image.palette[entry])) {
            return false;
        }
    }
    return true;
}

// The first pixel, in reading order, of a colour the rule does not know: the
// one that made the image be read by index.
std::optional<std::pair<int, int>> firstUnknownColour(const formats::image::Image& image, const ColourRule& rule)
{
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (!rule.indexOf(image.palette[static_cast<std::size_t>(image.indexAt(x, y))])) {
                return std::pair(x, y);
            }
        }
    }
    return std::nullopt;
}

// Why the pixel at (x, y), read by index, has no colour index: the pixel of
// the colour that made the image be read by index comes first, since it is
// the one to mend.
std::string indexRefusal(const formats::image::Image& image, const ColourRule& rule, int x, int y)
{
    const int entry = image.indexAt(x, y);
    const std::string beyond = "palette entry " + std::to_string(entry) + " (" +
                               hexColour(image.palette[static_cast<std::size_t>(entry)]) +
                               "), beyond the colour indices 0 to 3";
    const auto [ux, uy] = firstUnknownColour(image, rule).value_or(std::pair(x, y));
    const int unknown = image.indexAt(ux, uy);
    const std::string text = colourRefusal(image, ux, uy, image.palette[static_cast<std::size_t>(unknown)], rule, unknown) +
                             "; an image with such a colour is read by palette index, and ";
    if (ux == x && uy == y) {
        return text + "this pixel is " + beyond;
    }
    return text + pixelName(image, x, y) + " is " + beyond;
}

// Marks in used the palette entries that the pixels use; the refusal of the
// first pixel, in reading order, whose index has no entry.
std::string markUsedEntries(const formats::image::Image& image, std::vector<char>& used)
{
    used.assign(image.palette.size(), 0);
    for (std::size_t pixel = 0; pixel < image.indices.size(); ++pixel) {
        const int index = image.indices[pixel];
        if (static_cast<std::size_t>(index) >= used.size()) {
            const auto width = static_cast<std::size_t>(image.width);
            return pixelName(image, static_cast<int>(pixel % width), static_cast<int>(pixel / width)) + " has palette index " +
                   std::to_string(index) + ", but the palette has " + std::to_string(image.palette.size()) +
                   " entries";
        }
        used[static_cast<std::size_t>(index)] = 1;
    }
    return {};
}

// The colour index of each pixel, or the refusal of the first one that has none.
std::string colourIndices(const formats::image::Image& image, const ColourRule& rule, std::vector<int>& indices)
{
    indices.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    if (!image.indexed) {
        // Neighbouring pixels mostly share a colour: the last one looked up
        // is kept.
        std::optional<formats::Argb> last;
        int lastIndex = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const formats::Argb colour = image.colourAt(x, y);
                if (colour != last) {
                    const std::optional<int> index = rule.indexOf(colour);
                    if (!index) {
                        return colourRefusal(image, x, y, colour, rule);
                    }
                    last = colour;
                    lastIndex = *index;
                }
                indices[static_cast<std::size_t>(y * image.width + x)] = lastIndex;
            }
        }
        return {};
    }

    std::vector<char> used;
    if (std::string refusal = markUsedEntries(image, used); !refusal.empty()) {
        return refusal;
    }
    const bool byColour = readsByColour(image, rule, used);
    // Each palette entry's colour index, worked out once; -1 for an entry
    // that has none.
    std::vector<int> entryIndices(image.palette.size(), -1);
    for (std::size_t entry = 0; entry < entryIndices.size(); ++entry) {
        if (byColour) {
            entryIndices[entry] = rule.indexOf(image.palette[entry]).value_or(-1);
        } else if (entry <= 3) {
            entryIndices[entry] = static_cast<int>(entry);
        }
    }
    for (std::size_t pixel = 0; pixel < indices.size(); ++pixel) {
        const int entry = image.indices[pixel];
        indices[pixel] = entryIndices[static_cast<std::size_t>(entry)];
        if (indices[pixel] < 0) {
            const int x = static_cast<int>(pixel % static_cast<std::size_t>(image.width));
            const int y = static_cast<int>(pixel / static_cast<std::size_t>(image.width));
            return byColour ? colourRefusal(image, x, y, image.palette[static_cast<std::size_t>(entry)], rule, entry)
                            : indexRefusal(image, rule, x, y);
        }
    }
    return {};
}

}  // namespace

std::string imageSizeProblem(const std::string& name, int width, int height, std::optional<int> frame)
{
    const auto sizeText = [](int w, int h) { return std::to_string(w) + "x" + std::to_string(h); };
    const int expectedHeight = kFrameSide * (frame ? 1 : rom::kFramesPerSprite);
    if (width == kFrameSide && height == expectedHeight) {
        return {};
    }
    const std::string text = name + " is " + sizeText(width, height) + " pixels; ";
    if (frame) {
        return text + "--frame " + std::to_string(*frame) + " needs a single frame of " +
               sizeText(kFrameSide, kFrameSide) + ".";
    }
    return text + "a whole sprite needs " + sizeText(kFrameSide, expectedHeight) + ".";
}

formats::image::Image framesToImage(std::span<const modCore::SpriteFrame> frames, const ColourRule& rule)
{
    formats::image::Image image;
    image.width = kFrameSide;
    image.height = kFrameSide * static_cast<int>(frames.size());
    image.indexed = true;
    image.palette = rule.colourTable();
    image.indices.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    auto out = image.indices.begin();
    for (const modCore::SpriteFrame& frame : frames) {
        for (int y = 0; y < kFrameSide; ++y) {
            const std::array<int, kFrameSide> row = frame.row(y);
            out = std::copy(row.begin(), row.end(), out);
        }
    }
    return image;
}

ImageFrames framesFromImage(const formats::image::Image& image, const ColourRule& rule)
{
    ImageFrames result;
    if (image.width != kFrameSide || image.height % kFrameSide != 0) {
        result.refusal = "the image is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                         " pixels, not 16 wide and a whole number of frames high";
        return result;
    }
    std::vector<int> indices;
    result.refusal = colourIndices(image, rule, indices);
    if (!result.refusal.empty()) {
        return result;
    }
    result.frames.resize(static_cast<std::size_t>(image.height / kFrameSide));
    // Each row of indices is a frame's row.
    for (int y = 0; y < image.height; ++y) {
        result.frames[static_cast<std::size_t>(y / kFrameSide)].setRow(
            y % kFrameSide, std::span<const int, kFrameSide>(indices.data() + static_cast<std::size_t>(y) * kFrameSide,
                                                             kFrameSide));
    }
    return result;
}

}  // namespace exchange
