#pragma once

#include "formats/image/ImageFormat.h"

#include <string>
#include <string_view>
#include <vector>

namespace formats::image {

// Every image format, the default (PNG) first.
const std::vector<const ImageFormat*>& imageFormats();

// The format a file name's extension names, compared without regard to
// case; the default format for any other name, and for standard input and
// output, which have no extension.
const ImageFormat& imageFormatFor(std::string_view fileName);

// The format --format names, or null.
const ImageFormat* imageFormatNamed(std::string_view formatName);

// The names --format takes, as help and messages list them: "png or aseprite".
std::string imageFormatNames();

}  // namespace formats::image
