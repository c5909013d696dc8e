#pragma once

#include "formats/image/AnimationFormat.h"

#include <string>
#include <string_view>
#include <vector>

namespace formats::image {

// Every animated image format, in the order help lists them.
[[nodiscard]] const std::vector<const AnimationFormat*>& animationFormats();

// The format a file name's extension names, compared without regard to
// case; the one that takes other names for any other name.
[[nodiscard]] const AnimationFormat& animationFormatFor(std::string_view fileName);

// The format whose formatName is name; nullptr for any other.
[[nodiscard]] const AnimationFormat* animationFormatNamed(std::string_view name);

// "gif or apng": the names --format takes.
[[nodiscard]] std::string animationFormatNames();

}  // namespace formats::image
