#include "formats/image/Scaling.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <vector>

namespace formats::image {

namespace {

void checkFactor(int n)
{
    if (n < kMinScale || n > kMaxScale) {
        throw std::invalid_argument("scale factor " + std::to_string(n) + " is outside " + std::to_string(kMinScale) +
                                    " to " + std::to_string(kMaxScale));
    }
}

std::size_t at(int x, int y, int width)
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

std::string place(int x, int y)
{
    std::string text = "(";
    text += std::to_string(x);
    text += ", ";
    text += std::to_string(y);
    text += ')';
    return text;
}

std::string hexColour(Argb colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", redOf(colour), greenOf(colour), blueOf(colour));
    std::string result = text;
    if (alphaOf(colour) != 255) {
        result += " with alpha " + std::to_string(alphaOf(colour));
    }
    return result;
}

// Two pixels of an image that is not a palette image hold the same colour
// when they are equal or both fully transparent.
bool sameColour(Argb a, Argb b)
{
    return a == b || (alphaOf(a) == 0 && alphaOf(b) == 0);
}

// A block's values as the refusal names them: a colour, or a palette index
// with the colour of its entry.
std::string valueName(const Image& image, int x, int y)
{
    if (!image.indexed) {
        return hexColour(image.colourAt(x, y));
    }
    const int index = image.indexAt(x, y);
    if (index < 0 || static_cast<std::size_t>(index) >= image.palette.size()) {
        return std::to_string(index) + " (beyond the palette of " + std::to_string(image.palette.size()) + " entries)";
    }
    return std::to_string(index) + " (" + hexColour(image.palette[static_cast<std::size_t>(index)]) + ")";
}

bool sameValue(const Image& image, int x0, int y0, int x1, int y1)
{
    return image.indexed ? image.indexAt(x0, y0) == image.indexAt(x1, y1)
                         : sameColour(image.colourAt(x0, y0), image.colourAt(x1, y1));
}

// Whether the pixels from first, count of them, all hold one value.
template <class Pixel, class Same>
bool isRun(const Pixel* first, int count, Same same)
{
    return std::all_of(first + 1, first + count, [&](const Pixel& pixel) { return same(pixel, *first); });
}

// Whether row y holds the same values as row top, pixel for pixel.
template <class Pixel, class Same>
bool sameRow(const std::vector<Pixel>& pixels, int width, int top, int y, Same same)
{
    const Pixel* upper = pixels.data() + at(0, top, width);
    const Pixel* lower = pixels.data() + at(0, y, width);
    const auto count = static_cast<std::size_t>(width);
    return std::memcmp(upper, lower, count * sizeof(Pixel)) == 0 || std::equal(upper, upper + count, lower, same);
}

// Whether every n x n block of the n rows from top holds one value: the top
// row is made of runs of n, and every other row repeats it.
template <class Pixel, class Same>
bool isRowOfBlocks(const std::vector<Pixel>& pixels, int width, int n, int top, Same same)
{
    const Pixel* row = pixels.data() + at(0, top, width);
    for (int left = 0; left < width; left += n) {
        if (!isRun(row + left, n, same)) {
            return false;
        }
    }
    for (int y = top + 1; y < top + n; ++y) {
        if (!sameRow(pixels, width, top, y, same)) {
            return false;
        }
    }
    return true;
}

// Why the n x n block with its top-left pixel at (left, top) is not one
// value, or nothing when it is.
std::string blockRefusal(const Image& image, int n, int left, int top)
{
    // The pixels of the block's distinct values, the first of each in
    // reading order.
    std::vector<std::pair<int, int>> firsts;
    for (int y = top; y < top + n; ++y) {
        for (int x = left; x < left + n; ++x) {
            bool known = false;
            for (const auto& [fx, fy] : firsts) {
                known = known || sameValue(image, fx, fy, x, y);
            }
            if (!known) {
                firsts.emplace_back(x, y);
            }
        }
    }
    if (firsts.size() < 2) {
        return {};
    }
    const std::string what = image.indexed ? "palette indices" : "colours";
    const std::string count =
        firsts.size() == 2 ? "two " + what + ": " : std::to_string(firsts.size()) + " " + what + ", among them ";
    const auto [ax, ay] = firsts[0];
    const auto [bx, by] = firsts[1];
    const std::string side = std::to_string(n);
    // In the frames of an animation, the places are the frame's own.
    const int frameTop = image.frameHeight > 0 ? top / image.frameHeight * image.frameHeight : 0;
    const std::string frame =
        image.frameHeight > 0 ? "in frame " + std::to_string(top / image.frameHeight) + ", " : std::string();
    const auto inFrame = [frameTop](int x, int y) { return place(x, y - frameTop); };
    return frame + "the " + side + " x " + side + " block at " + place(left / n, (top - frameTop) / n) + ", pixels " +
           inFrame(left, top) + " to " + inFrame(left + n - 1, top + n - 1) + ", holds " + count + valueName(image, ax, ay) +
           " at " + inFrame(ax, ay) + " and " + valueName(image, bx, by) + " at " + inFrame(bx, by) + "; an image enlarged " +
           side + " times has every such block in one " + (image.indexed ? "palette index" : "colour");
}

// An image of the given size, of the same kind and palette as image, with no
// pixels yet.
Image emptyLike(const Image& image, int width, int height)
{
    Image result;
    result.width = width;
    result.height = height;
    result.indexed = image.indexed;
    result.palette = image.palette;
    // A frame of the image keeps its place among the frames, its height
    // taken by the same factor as the image's.
    result.frameHeight = image.height > 0 ? image.frameHeight * height / image.height : 0;
    return result;
}

// Each row of a width x height image of values enlarged n times into out:
// the row's pixels each repeated n times once, then that row copied n - 1
// times below it.
template <typename Value>
void enlargeRows(const std::vector<Value>& values, int width, int height, int n, std::vector<Value>& out)
{
    const std::size_t wide = static_cast<std::size_t>(width) * static_cast<std::size_t>(n);
    auto target = out.begin();
    for (int y = 0; y < height; ++y) {
        const auto row = target;
        for (int x = 0; x < width; ++x) {
            target = std::fill_n(target, n, values[at(x, y, width)]);
        }
        for (int copy = 1; copy < n; ++copy) {
            target = std::copy_n(row, wide, target);
        }
    }
}

}  // namespace

Image scaledUp(const Image& image, int n)
{
    checkFactor(n);
    if (n == 1) {
        return image;
    }
    if (static_cast<std::int64_t>(image.width) * n > std::numeric_limits<int>::max() ||
        static_cast<std::int64_t>(image.height) * n > std::numeric_limits<int>::max()) {
        throw std::length_error("an image of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                                " pixels enlarged " + std::to_string(n) + " times is too large");
    }
    Image result = emptyLike(image, image.width * n, image.height * n);
    const std::size_t pixels = at(0, result.height, result.width);
    if (image.indexed) {
        result.indices.resize(pixels);
    } else {
        result.colours.resize(pixels);
    }
    if (image.indexed) {
        enlargeRows(image.indices, image.width, image.height, n, result.indices);
    } else {
        enlargeRows(image.colours, image.width, image.height, n, result.colours);
    }
    return result;
}

std::optional<int> scaleFactorOf(int width, int height, int baseWidth, int baseHeight)
{
    if (baseWidth <= 0 || baseHeight <= 0 || width <= 0 || width % baseWidth != 0) {
        return std::nullopt;
    }
    const int n = width / baseWidth;
    if (n < kMinScale || n > kMaxScale || static_cast<std::int64_t>(baseHeight) * n != height) {
        return std::nullopt;
    }
    return n;
}

ScaledDown scaledDown(const Image& image, int n)
{
    checkFactor(n);
    if (image.width % n != 0 || image.height % n != 0) {
        throw std::invalid_argument("an image of " + std::to_string(image.width) + " x " +
                                    std::to_string(image.height) + " pixels is not made of " + std::to_string(n) +
                                    " x " + std::to_string(n) + " blocks");
    }
    if (n == 1) {
        return ScaledDown{image, {}};
    }
    ScaledDown result{emptyLike(image, image.width / n, image.height / n), {}};
    Image& small = result.image;
    const std::size_t pixels = at(0, small.height, small.width);
    if (image.indexed) {
        small.indices.reserve(pixels);
    } else {
        small.colours.reserve(pixels);
    }
    for (int top = 0; top < image.height; top += n) {
        const bool good = image.indexed ? isRowOfBlocks(image.indices, image.width, n, top, std::equal_to<int>())
                                        : isRowOfBlocks(image.colours, image.width, n, top, sameColour);
        for (int left = 0; left < image.width; left += n) {
            if (!good) {
                // The first block in reading order that is not one value.
                if (std::string refusal = blockRefusal(image, n, left, top); !refusal.empty()) {
                    return ScaledDown{Image{}, {{}, std::move(refusal)}};
                }
            } else if (image.indexed) {
                small.indices.push_back(image.indexAt(left, top));
            } else {
                small.colours.push_back(image.colourAt(left, top));
            }
        }
    }
    return result;
}

}  // namespace formats::image
