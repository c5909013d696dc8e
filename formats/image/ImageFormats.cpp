/*
 * Keeps the known image formats in one ordered table and picks a row by a file name's extension,
 * so a format becomes selectable by joining the table.
 */
#include "ImageFormats.h"

#include "Png.h"

#include <algorithm>
#include <cctype>

namespace formats {

const std::vector<const ImageFormat*>& imageFormats()
{
    static const std::vector<const ImageFormat*> formats = {&kPngFormat};
    return formats;
}

const ImageFormat& imageFormatFor(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    const std::size_t slash = fileName.rfind('/');
    // A dot before the last slash belongs to a directory: in "out.d/sheet" the dot is at 3 and the
    // slash at 5, so the default is used.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        const std::string_view extension = fileName.substr(dot + 1);
        for (const ImageFormat* format : imageFormats()) {
            if (std::ranges::equal(extension, format->extension, [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == b;
                })) {
                return *format;
            }
        }
    }
    return *imageFormats().front();
}

}  // namespace formats
