/*
 * Keeps the table of animated formats and picks a row from it by file name or by format name. The
 * lookups all go through animationFormats, so a format joins them by one more pointer in its list.
 */
#include "formats/image/AnimationFormats.h"

#include "formats/FileNames.h"
#include "formats/image/ApngAnimation.h"
#include "formats/image/GifAnimation.h"

#include <algorithm>

namespace formats::image {

const std::vector<const AnimationFormat*>& animationFormats()
{
    // Holds addresses only, so it can be made before the rows themselves are initialised.
    static const std::vector<const AnimationFormat*> formats = {&kGifAnimation, &kApngAnimation};
    return formats;
}

const AnimationFormat& animationFormatFor(std::string_view fileName)
{
    for (const AnimationFormat* format : animationFormats()) {
        if (std::ranges::any_of(format->extensions,
                                [fileName](std::string_view extension) { return hasExtension(fileName, extension); })) {
            return *format;
        }
    }
    // No extension matched: the row that takes other names, or the first row if none does.
    const auto other = std::ranges::find_if(animationFormats(), &AnimationFormat::takesOtherNames);
    return other != animationFormats().end() ? **other : *animationFormats().front();
}

const AnimationFormat* animationFormatNamed(std::string_view name)
{
    const auto found = std::ranges::find(animationFormats(), name, &AnimationFormat::formatName);
    return found == animationFormats().end() ? nullptr : *found;
}

std::string animationFormatNames()
{
    std::string names;
    const std::vector<const AnimationFormat*>& formats = animationFormats();
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // Three names would read "a, b or c".
        names += (i == 0 ? "" : i + 1 == formats.size() ? " or " : ", ") + std::string(formats[i]->formatName);
    }
    return names;
}

}  // namespace formats::image
