/*
 * Checks that a set of palette frames can make one animation, and turns the order in which they
 * are shown into the shorter list of frames that a file stores. The check has to come first:
 * storedFrames uses the order's entries to index frames without testing them, and only
 * animationRefusal makes sure that they name frames. Frames and steps count from 0, in the
 * messages as well.
 */
#include "formats/image/Animation.h"

#include <algorithm>
#include <cstddef>

namespace formats::image {

namespace {

std::string frameName(std::size_t frame)
{
    return "frame " + std::to_string(frame);
}

std::string sizeText(const Image& image)
{
    return std::to_string(image.width) + " x " + std::to_string(image.height) + " pixels";
}

// The first pixel in reading order whose index has no palette entry.
std::string indexBeyondPalette(const Image& image, std::size_t frame)
{
    const std::size_t entries = image.palette.size();
    const auto beyond = std::find_if(image.indices.begin(), image.indices.end(),
                                     [entries](std::uint8_t index) { return index >= entries; });
    if (beyond == image.indices.end()) {
        return {};
    }
    // The distance from the start gives the pixel: in an image 4 wide, place 6 is (2, 1). A width
    // of 0 does not reach the division, as whyNoAnimation refuses it earlier.
    const auto place = static_cast<std::size_t>(beyond - image.indices.begin());
    const auto width = static_cast<std::size_t>(image.width);
    return frameName(frame) + ", pixel (" + std::to_string(place % width) + ", " + std::to_string(place / width) +
           "), has palette index " + std::to_string(*beyond) + ", but the palette has " + std::to_string(entries) +
           " entries";
}

// Why the frames cannot make one animation, or nothing.
std::string whyNoAnimation(const Animation& animation, int maxColours)
{
    if (animation.frames.empty()) {
        return "an animation needs at least one frame";
    }
    // Frame 0 is checked alone first, because the loop below measures the frames against its size
    // and palette.
    const Image& first = animation.frames.front().image;
    if (!first.indexed) {
        return frameName(0) + " is not a palette image";
    }
    if (first.palette.empty() || first.palette.size() > static_cast<std::size_t>(maxColours)) {
        return "the palette has " + std::to_string(first.palette.size()) + " entries; an animation needs 1 to " +
               std::to_string(maxColours);
    }
    if (first.width < 1 || first.height < 1) {
        return "the frames are " + sizeText(first) + "; an animation needs at least one pixel";
    }
    for (std::size_t f = 0; f < animation.frames.size(); ++f) {
        const Image& image = animation.frames[f].image;
        if (!image.indexed) {
            return frameName(f) + " is not a palette image";
        }
        if (image.width != first.width || image.height != first.height) {
            return frameName(f) + " is " + sizeText(image) + ", but frame 0 is " + sizeText(first);
        }
        if (image.palette != first.palette) {
            return frameName(f) + " has another palette than frame 0; the frames share one";
        }
        if (image.indices.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
            return frameName(f) + " has " + std::to_string(image.indices.size()) + " pixels for " + sizeText(image);
        }
        if (std::string problem = indexBeyondPalette(image, f); !problem.empty()) {
            return problem;
        }
    }
    // An index equal to the palette's size is already outside: 16 entries take 0 to 15.
    if (const std::optional<int> transparent = animation.transparentIndex;
        transparent && (*transparent < 0 || static_cast<std::size_t>(*transparent) >= first.palette.size())) {
        return "the transparent index " + std::to_string(*transparent) + " is outside the palette of " +
               std::to_string(first.palette.size()) + " entries";
    }
    for (std::size_t step = 0; step < animation.order.size(); ++step) {
        if (animation.order[step] >= animation.frames.size()) {
            return "step " + std::to_string(step) + " of the order shows " + frameName(animation.order[step]) +
                   ", but there are " + std::to_string(animation.frames.size()) + " frames";
        }
    }
    return {};
}

}  // namespace

std::size_t shownCount(const Animation& animation)
{
    return animation.order.empty() ? animation.frames.size() : animation.order.size();
}

std::size_t shownPlace(const Animation& animation, std::size_t step)
{
    return animation.order.empty() ? step : animation.order[step];
}

CanvasRect unite(const CanvasRect& a, const CanvasRect& b)
{
    // An empty rectangle is passed over, since its x and y would stretch the result towards a
    // place that holds nothing.
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    // Right and bottom are exclusive edges: x 2, width 3 and x 4, width 4 give left 2, right 8 and
    // so width 6.
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

std::vector<StoredFrame> storedFrames(const Animation& animation, int (*unitsOf)(int ms), int mostUnits)
{
    std::vector<StoredFrame> stored;
    for (std::size_t step = 0; step < shownCount(animation); ++step) {
        const std::size_t place = shownPlace(animation, step);
        const int delay = unitsOf(animation.frames[place].delayMs);
        if (!stored.empty()) {
            StoredFrame& last = stored.back();
            // Two places may hold equal pictures, so the indices are compared as well; the
            // palettes need no look, being shared.
            const bool same = last.place == place ||
                              animation.frames[last.place].image.indices == animation.frames[place].image.indices;
            // Tested before adding, so a sum that is too long is not formed. With mostUnits 65535,
            // a last delay of 65000 takes 535 more but not 536; the frame then gets an entry of
            // its own, although it looks the same.
            if (same && last.delay <= mostUnits - delay) {
                last.delay += delay;
                continue;
            }
        }
        stored.push_back({place, delay});
    }
    return stored;
}

Refusal animationRefusal(const Animation& animation, int maxColours)
{
    // The reason names its own frame or step, so where stays empty.
    return {{}, whyNoAnimation(animation, maxColours)};
}

}  // namespace formats::image
