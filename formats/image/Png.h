#pragma once

#include "formats/image/ImageFormat.h"

namespace formats::image {

// PNG, read and written with libpng itself: the palette order and indices
// beyond the palette are kept as the file holds them.
extern const ImageFormat kPngFormat;

// Reads the bytes of a PNG file. The signature, every chunk's claimed length
// and the header are checked before any pixel is decoded, and the decoder's
// own limits keep it from allocating more than the file could hold. Problems
// come back in our own words, naming the file as shownName; the decoder
// prints nothing.
[[nodiscard]] ImageRead readPng(const std::string& shownName, std::span<const std::uint8_t> bytes,
                                const SizeCheck& sizeCheck);

// A palette image as a palette PNG of the least bit depth (1, 2, 4 or 8)
// that holds its palette's indices and its pixels': the palette as it is
// (with a transparency chunk only when an entry is not opaque), each pixel's
// value its index. Any other image as 8-bit RGBA.
[[nodiscard]] ImageWrite writePng(const Image& image);

}  // namespace formats::image
