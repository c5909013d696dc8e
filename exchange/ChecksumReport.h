#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace exchange {

// One line on what a checksum fix did: which checksum was right, and which
// went from what to what.
//   Header checksum 0x3A was right; global checksum 0x1234 is now 0xABCD (2 bytes written).
std::string checksumReport(std::uint8_t headerBefore, std::uint8_t headerAfter, std::uint16_t globalBefore,
                           std::uint16_t globalAfter, std::size_t bytesWritten);

}  // namespace exchange
