#include "RomImage.h"

#include "Quoted.h"
#include "RomFile.h"

#include <span>
#include <utility>

namespace rom {

std::string readRomImage(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    // An empty transfer opens and checks the file as every transfer does,
    // and says how large it is.
    const RomResult probe = readBytes(path, 0, std::span<std::uint8_t>(), Access::ReadOnly);
    if (!probe) {
        return describe(probe);
    }
    if (probe.fileSize > kMostRomBytes) {
        return modCore::quoted(path) + " holds " + std::to_string(probe.fileSize) + " bytes, more than the " +
               std::to_string(kMostRomBytes) + " that are read as a ROM image.";
    }
    std::vector<std::uint8_t> image(static_cast<std::size_t>(probe.fileSize));
    const RomResult read = readBytes(path, 0, image, Access::ReadOnly);
    if (!read) {
        return describe(read);
    }
    bytes = std::move(image);
    return {};
}

}  // namespace rom
