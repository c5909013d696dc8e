#pragma once

#include "formats/image/Animation.h"
#include "formats/image/AnimationFormat.h"

#include <string>

namespace formats::image {

// A GIF keeps a frame's delay in hundredths of a second, in 16 bits: 10 ms
// to 655,350 ms. Shorter delays are refused rather than stored as 0, which
// players show at a speed of their own choosing.
constexpr int kMinGifDelayMs = 10;
constexpr int kMaxGifDelayMs = 655350;

// The hundredths of a second a GIF stores for a delay of ms milliseconds
// within kMinGifDelayMs..kMaxGifDelayMs: the nearest, a half rounding up,
// so that 15 ms is stored as 2 (20 ms) and 14 ms as 1 (10 ms).
int gifDelayHundredths(int ms);

// Why a delay of ms milliseconds cannot be stored in a GIF, or nothing refused.
Refusal gifDelayRefusal(int ms);

// The animation as a GIF89a file in memory: one global colour table (the
// palette, padded with black to a power of two), the NETSCAPE2.0 extension
// that loops it forever, the first frame whole, then each frame as the
// rectangle in which it differs from the canvas the frames before left,
// kept in place for the next; inside it, pixels that stay may take a
// transparent index where that is smaller. A frame equal to the one before
// adds its delay to that one's while a GIF's delay holds the sum. With the
// animation's transparent index, every frame has it, and a frame after
// which pixels become seen through is cleared to the background once shown.
// A refusal says why the frames cannot be a GIF (animationRefusal, a delay,
// a side beyond 65,535) or what the encoder reported, in our words.
EncodedAnimation encodeGif(const Animation& animation);

// The format's row of the table in AnimationFormats.h.
extern const AnimationFormat kGifAnimation;

}  // namespace formats::image
