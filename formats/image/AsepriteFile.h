#pragma once

#include "formats/image/ImageFormat.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace formats::image {

// The pixel-art editor's own file (.aseprite, .ase): frames, layers, cels
// and a palette, little-endian throughout.
extern const ImageFormat kAsepriteFormat;

// The most bytes that the compressed cels of one file may inflate to, all
// together: far more than six frames of many layers at the largest sprite
// image need, and little enough that a hostile file is refused at once.
constexpr std::size_t kMostAsepriteInflatedBytes = 32u * 1024u * 1024u;

// Reads the frames that frames chooses as they look, stacked top to bottom:
// the visible layers composed bottom to top, each cel where it stands (parts
// off the canvas left out, linked cels repeating the cel they name), from
// indexed, grayscale or RGBA pixels. An indexed file gives a palette image
// of its palette (the new palette chunk, or without one the old ones), a
// pixel that no layer covers taking the transparent index, made fully
// transparent; any other file gives a colour a pixel. The header's sizes
// are held against the file's length and the size check before anything
// is allocated, every frame and chunk against what is left of the file, and
// every cel's pixels against its chunk or, inflated, against its width x
// height x depth and kMostAsepriteInflatedBytes. Chunks it does not need are
// passed over by their size. What it cannot read exactly is refused with
// its place: a layer of another blend mode than normal, or an opacity below
// full, that changes a pixel; a tilemap layer that is shown.
[[nodiscard]] ImageRead readAseprite(const std::string& shownName, std::span<const std::uint8_t> bytes,
                                     const SizeCheck& sizeCheck, const FrameChoice& frames);

// A palette image of details.frameCount frames stacked top to bottom as an
// indexed file: the palette as it is, index 0 first (and the transparent
// index, which the one layer, a background layer, shows opaque), one frame
// of details.delayMs each, one compressed cel a frame, and a tag named
// details.label over all the frames.
[[nodiscard]] ImageWrite writeAseprite(const Image& image, const FrameDetails& details);

// Why a frame cannot last ms milliseconds in the file, or nothing refused.
Refusal asepriteDelayRefusal(int ms);

}  // namespace formats::image
