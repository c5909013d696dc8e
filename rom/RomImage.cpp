#include "rom/RomImage.h"

namespace rom {

files::FileResult readRomImage(const std::string& path, files::Bytes& bytes)
{
    // The file is opened once, checked as every transfer checks it, and read
    // whole unless it is too large.
    return readWhole(path, kMostRomBytes, bytes);
}

files::FileResult readRomBytes(const std::string& path, std::int64_t offset, std::span<std::uint8_t> bytes)
{
    return readBytes(path, offset, bytes, files::OpenFor::Reading, kMostRomBytes);
}

files::FileResult writeRomBytes(const std::string& path, std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    return writeBytes(path, offset, bytes, kMostRomBytes);
}

}  // namespace rom
