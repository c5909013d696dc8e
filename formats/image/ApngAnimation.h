#pragma once

#include "formats/image/Animation.h"
#include "formats/image/AnimationFormat.h"

#include <string>

namespace formats::image {

// An animated PNG keeps a frame's delay as a fraction of two 16-bit
// numbers: up to 65,535 ms exactly, in thousandths of a second; longer, to
// 655,350 ms, in hundredths, the nearest with a half rounding up (like a
// GIF's). A delay below 1 ms would be 0, which players show at a speed of
// their own choosing, and is refused.
constexpr int kMinApngDelayMs = 1;
constexpr int kMaxApngDelayMs = 655350;

// Why a delay of ms milliseconds cannot be stored in an animated PNG, or
// nothing refused.
Refusal apngDelayRefusal(int ms);

// The fraction of a second an animated PNG stores for a delay within
// kMinApngDelayMs..kMaxApngDelayMs.
struct ApngDelay {
    int numerator = 0;
    int denominator = 0;

    friend bool operator==(const ApngDelay&, const ApngDelay&) = default;
};
ApngDelay apngDelay(int ms);

// The animation as an animated PNG in memory, written chunk by chunk: a
// palette image of the palette at the least bit depth that holds it (and,
// with a transparent index, a transparency chunk that makes that entry alone
// fully transparent), the animation control chunk that loops it forever,
// then the first frame whole and each later one as the rectangle in which it
// differs from the one before, the canvas left as it is; with a transparent
// index, drawn over the canvas with its pixels that stay transparent where
// that is smaller. A frame equal to the one before adds its delay to that
// one's while the sum is kept to the millisecond. The first frame is the
// image's own, so that a viewer without animation shows it. A refusal says
// why the frames cannot be one (animationRefusal, a delay) or what the
// compressor reported.
EncodedAnimation encodeApng(const Animation& animation);

// The format's row of the table in AnimationFormats.h.
extern const AnimationFormat kApngAnimation;

}  // namespace formats::image
