#pragma once

#include "formats/Refusal.h"
#include "formats/image/Image.h"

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
