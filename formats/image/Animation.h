#pragma once

#include "formats/Refusal.h"
#include "formats/image/Image.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace formats::image {

// One picture of an animation and how long it stays, in milliseconds.
struct AnimationFrame {
    Image image;
    int delayMs = 0;
};

// A looping animation of palette images that share one palette (the first
// frame's) and one size. The palette's alpha is not kept; the one
// transparent colour, if any, is the entry named here.
struct Animation {
    std::vector<AnimationFrame> frames;
    std::optional<int> transparentIndex;
    // The frames as they are shown, by their place in frames, so that a
    // frame shown many times is held once; empty shows each frame once, in
    // the order of frames.
    std::vector<std::size_t> order = {};
};

// How many frames the animation shows, and the place in frames of the one
// shown at step (0 to shownCount - 1).
std::size_t shownCount(const Animation& animation);
std::size_t shownPlace(const Animation& animation, std::size_t step);

// A rectangle of an animation's canvas, in pixels; empty when it has no
// width or no height.
struct CanvasRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const CanvasRect&, const CanvasRect&) = default;
};

// The smallest rectangle that holds both (either may be empty).
CanvasRect unite(const CanvasRect& a, const CanvasRect& b);

// The smallest rectangle of a width x height canvas that holds every pixel
// at whose place (y * width + x) differs(place) is true; empty when none.
template <typename Differs>
CanvasRect boundsWhere(int width, int height, Differs differs)
{
    int left = width, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        int first = 0;
        while (first < width && !differs(row + static_cast<std::size_t>(first))) ++first;
        if (first == width) continue;
        int last = width - 1;
        while (!differs(row + static_cast<std::size_t>(last))) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = top < 0 ? y : top;
        bottom = y;
    }
    return top < 0 ? CanvasRect{} : CanvasRect{left, top, right - left + 1, bottom - top + 1};
}

// The frames an animated file stores: each shown frame by its place in
// frames, with its delay in the format's units, where a frame equal to the
// one shown before it is not stored again but adds its delay to that one's,
// as long as the sum stays at most mostUnits.
struct StoredFrame {
    std::size_t place = 0;
    int delay = 0;
};
std::vector<StoredFrame> storedFrames(const Animation& animation, int (*unitsOf)(int ms), int mostUnits);

// An animation as the bytes of a file, or why it cannot be written; the
// refusal does not name the file, which the caller puts before it.
struct [[nodiscard]] EncodedAnimation {
    std::vector<std::uint8_t> bytes;
    Refusal refusal;  // refuses nothing when bytes holds the whole file

    bool ok() const { return !refusal; }
};

// Why the frames cannot make one animation, in any format: none at all, a
// frame that is not a palette image, of another size or palette than the
// first, with a pixel beyond the palette, or a transparent index outside
// the palette, or a palette of more than maxColours entries, or a step of
// the order that names no frame. Nothing is refused when they can; delays
// are each format's own to check.
Refusal animationRefusal(const Animation& animation, int maxColours);

}  // namespace formats::image
