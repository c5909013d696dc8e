#pragma once

#include "formats/Refusal.h"
#include "formats/image/Image.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace formats::image {

// An image read, or the refusal: of the whole file, in one sentence that
// names it.
struct [[nodiscard]] ImageRead {
    Image image;
    Refusal refusal;  // refuses nothing when the image was read

    bool ok() const { return !refusal; }
};

// The bytes of an encoded image, or why it could not be encoded.
struct [[nodiscard]] ImageWrite {
    std::vector<std::uint8_t> bytes;
    Refusal refusal;  // refuses nothing when the image was encoded

    bool ok() const { return !refusal; }
};

// Says, from the header's width and height, why the image cannot be used,
// or nothing; no pixel is decoded for an image it turns away.
using SizeCheck = std::function<std::string(int width, int height)>;

// Which frames a reader of a format that holds frames of its own (an
// animation) gives, stacked top to bottom in one image: a file of
// wholeCount frames gives them all; with only, a file of wholeCount frames
// gives frame only, and a file of one frame gives that one. Any other count
// is refused. A format without frames reads its one image either way.
struct FrameChoice {
    int wholeCount = 1;
    std::optional<int> only;
};

// What a writer of a format that holds frames keeps beside the pixels: the
// image is frameCount frames of equal height stacked top to bottom, each
// shown for delayMs, the whole named label. Other formats keep none of it.
struct FrameDetails {
    int frameCount = 1;
    int delayMs = 150;
    std::string label;
};

// An image file format as a row: the name --format takes, the extensions
// that name its files (the first one for the files written), the bytes
// every such file begins with, and its reader and writer of plain bytes. A
// reader names the file by the name it is given, as messages show it
// (already quoted).
struct ImageFormat {
    std::string_view name;                     // as help and messages say it: "PNG"
    std::string_view formatName;               // what --format takes: "png"
    std::vector<std::string_view> extensions;  // without the dot, lower case: "png"
    std::span<const std::uint8_t> signature;
    // Why a frame's delay of ms milliseconds cannot be stored, or nothing
    // refused; null for a format that keeps no delay.
    Refusal (*delayRefusal)(int ms) = nullptr;
    ImageRead (*read)(const std::string& shownName, std::span<const std::uint8_t> bytes, const SizeCheck& sizeCheck,
                      const FrameChoice& frames);
    ImageWrite (*write)(const Image& image, const FrameDetails& details);
};

}  // namespace formats::image
