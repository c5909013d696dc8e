#include "RomImage.h"

#include "Quoted.h"
#include "RomFile.h"

namespace rom {

std::string readRomImage(const std::string& path, files::Bytes& bytes)
{
    // The file is opened once, checked as every transfer checks it, and read
    // whole unless it is too large.
    const RomResult read = readWhole(path, kMostRomBytes, bytes);
    if (!read) {
        return describe(read);
    }
    if (read.fileSize > kMostRomBytes) {
        return modCore::quoted(path) + " holds " + std::to_string(read.fileSize) + " bytes, more than the " +
               std::to_string(kMostRomBytes) + " that are read as a ROM image.";
    }
    return {};
}

}  // namespace rom
