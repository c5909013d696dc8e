#pragma once

#include <cstdint>
#include <span>

namespace formats::patch {

// The CRC-32 of zip and PNG (reflected polynomial 0xEDB88320, starting from
// and finishing with all bits inverted), computed by zlib. crc32(b, crc32(a))
// is the CRC-32 of a followed by b, so a long run of bytes can be taken in
// pieces.
[[nodiscard]] std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t previous = 0);

}  // namespace formats::patch
