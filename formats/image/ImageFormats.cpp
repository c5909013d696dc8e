/*
 * Keeps one ordered table of formats that both lookups and the list of names walk, so a row added
 * there is found by extension and by name and appears in messages.
 */
#include "formats/image/ImageFormats.h"

#include "formats/FileNames.h"
#include "formats/image/AsepriteFile.h"
#include "formats/image/Png.h"

#include <algorithm>

namespace formats::image {

const std::vector<const ImageFormat*>& imageFormats()
{
    // Taking addresses reads nothing from the rows, but the functions below do, so they need the
    // rows already initialised.
    static const std::vector<const ImageFormat*> formats = {&kPngFormat, &kAsepriteFormat};
    return formats;
}

const ImageFormat& imageFormatFor(std::string_view fileName)
{
    const auto found = std::ranges::find_if(imageFormats(), [fileName](const ImageFormat* format) {
        return std::ranges::any_of(format->extensions,
                                   [fileName](std::string_view extension) { return hasExtension(fileName, extension); });
    });
    // The fallback is whichever row stands first, so reordering the table changes it.
    return found == imageFormats().end() ? *imageFormats().front() : **found;
}

const ImageFormat* imageFormatNamed(std::string_view formatName)
{
    const auto found = std::ranges::find_if(
        imageFormats(), [formatName](const ImageFormat* format) { return format->formatName == formatName; });
    return found == imageFormats().end() ? nullptr : *found;
}

std::string imageFormatNames()
{
    std::string names;
    for (std::size_t i = 0; i < imageFormats().size(); ++i) {
        // The separator goes before each name: three names would give "a, b or c".
        names += (i == 0 ? "" : i + 1 == imageFormats().size() ? " or " : ", ") +
                 std::string(imageFormats()[i]->formatName);
    }
    return names;
}

}  // namespace formats::image
