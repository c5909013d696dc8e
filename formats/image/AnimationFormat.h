#pragma once

#include "formats/image/Animation.h"

#include <string>
#include <string_view>
#include <vector>

namespace formats::image {

// An animated image format as a row of the table in AnimationFormats.h: the
// name --format takes, the extensions that name its files, whether it is
// the one written for a name of no format's extension, what preview's help
// says of it, its delay rule and its encoder. Animations are written only.
struct AnimationFormat {
    std::string_view name;                     // as messages and help say it: "animated GIF"
    std::string_view formatName;               // what --format takes: "gif"
    std::vector<std::string_view> extensions;  // lower case, with the dot: ".gif"
    // Whether a name of no format's extension, and "-", give the format; one
    // row does.
    bool takesOtherNames = false;
    std::string_view delayHelp;  // "10 to 655350 ms, kept in hundredths of a second (the nearest is stored)"
    // Why a delay of ms milliseconds cannot be stored, or nothing refused.
    Refusal (*delayRefusal)(int ms);
    EncodedAnimation (*encode)(const Animation& animation);
};

}  // namespace formats::image
