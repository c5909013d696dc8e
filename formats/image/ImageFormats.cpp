#include "formats/image/ImageFormats.h"

#include "formats/FileNames.h"
#include "formats/image/Png.h"

#include <algorithm>

namespace formats::image {

const std::vector<const ImageFormat*>& imageFormats()
{
    static const std::vector<const ImageFormat*> formats = {&kPngFormat};
    return formats;
}

const ImageFormat& imageFormatFor(std::string_view fileName)
{
    const auto found = std::ranges::find_if(
        imageFormats(), [fileName](const ImageFormat* format) { return hasExtension(fileName, format->extension); });
    return found == imageFormats().end() ? *imageFormats().front() : **found;
}

}  // namespace formats::image
