#pragma once

#include "formats/Refusal.h"
#include "formats/image/Image.h"

#include <optional>
#include <string>

namespace formats::image {

// An image is enlarged from 1 to 16 times: every pixel becomes n x n.
constexpr int kMinScale = 1;
constexpr int kMaxScale = 16;

// The image with every pixel repeated n x n times, nearest neighbour; a
// palette image stays one, with the same palette and the same raw indices.
// n lies in kMinScale..kMaxScale; anything else throws std::invalid_argument.
Image scaledUp(const Image& image, int n);

// The factor n in kMinScale..kMaxScale by which an image of width x height
// is an image of baseWidth x baseHeight enlarged: width / baseWidth, when
// that divides evenly and the height is baseHeight times the same n.
// Nothing when no such n exists, so that the caller reports the size.
std::optional<int> scaleFactorOf(int width, int height, int baseWidth, int baseHeight);

// The image at 1x, or why it is not an image enlarged n times.
struct [[nodiscard]] ScaledDown {
    Image image;
    Refusal refusal;  // refuses nothing when every block is one value

    bool ok() const { return !refusal; }
};

// Takes an image enlarged n times back to 1x, one pixel for each n x n
// block, after checking that every block holds one value: one palette index
// for a palette image, one colour for any other (every fully transparent
// pixel counting as the same colour, since it looks the same whatever its
// red, green and blue). The first block in reading order that holds two is
// refused, with its place in blocks and in pixels and the two values with
// where they stand; the refusal does not name the file, which the caller
// puts before it. The width and height are whole multiples of n, and n lies
// in kMinScale..kMaxScale; anything else throws std::invalid_argument.
ScaledDown scaledDown(const Image& image, int n);

}  // namespace formats::image
