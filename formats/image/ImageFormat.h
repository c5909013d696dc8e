#pragma once

#include "formats/Refusal.h"
#include "formats/image/Image.h"

#include <cstdint>
#include <functional>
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

// An image file format as a row: the extension that names its files, the
// bytes every such file begins with, and its reader and writer of plain
// bytes. A reader names the file by the name it is given, as messages show
// it (already quoted).
struct ImageFormat {
    std::string_view name;       // as help and messages say it: "PNG"
    std::string_view extension;  // without the dot, lower case: "png"
    std::span<const std::uint8_t> signature;
    ImageRead (*read)(const std::string& shownName, std::span<const std::uint8_t> bytes, const SizeCheck& sizeCheck);
    ImageWrite (*write)(const Image& image);
};

}  // namespace formats::image
