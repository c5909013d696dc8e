/*
 * Matches a file name's ending against one extension, lowering only the name's letters, so an
 * extension given in upper case matches nothing.
 */
#include "formats/FileNames.h"

#include <algorithm>
#include <cctype>

namespace formats {

bool hasExtension(std::string_view fileName, std::string_view extension)
{
    if (extension.starts_with('.')) {
        extension.remove_prefix(1);
    }
    // The dot needs room too: "png" alone does not match "png".
    if (extension.empty() || fileName.size() < extension.size() + 1 ||
        fileName[fileName.size() - extension.size() - 1] != '.') {
        return false;
    }
    return std::ranges::equal(fileName.substr(fileName.size() - extension.size()), extension,
                              [](char c, char lower) { return std::tolower(static_cast<unsigned char>(c)) == lower; });
}

}  // namespace formats
