/*
 * Holds the one table of patch formats and finds a row in it by a patch's first bytes or by exact
 * name.
 */
#include "formats/patch/PatchFormats.h"

#include "formats/patch/BpsPatch.h"
#include "formats/patch/IpsPatch.h"

#include <algorithm>

namespace formats::patch {

const std::vector<const PatchFormat*>& patchFormats()
{
    static const std::vector<const PatchFormat*> formats = {&kIpsFormat, &kBpsFormat};
    return formats;
}

const PatchFormat& patchFormatOf(std::span<const std::uint8_t> patch)
{
    for (const PatchFormat* format : patchFormats()) {
        // The size test must come first, since std::equal reads as many patch bytes as the magic
        // has: a three-byte patch cannot match "PATCH".
        if (patch.size() >= format->magic.size() &&
            std::equal(format->magic.begin(), format->magic.end(), patch.begin(),
                       [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
            return *format;
        }
    }
    const auto other = std::ranges::find_if(patchFormats(), &PatchFormat::takesOtherFiles);
    // The first row stands in when none takes other files, so the table must not be empty.
    return other != patchFormats().end() ? **other : *patchFormats().front();
}

const PatchFormat* patchFormatNamed(std::string_view name)
{
    const auto found = std::ranges::find(patchFormats(), name, &PatchFormat::name);
    return found == patchFormats().end() ? nullptr : *found;
}

}  // namespace formats::patch
