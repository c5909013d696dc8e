/*
 * Words the outcome of a checksum fix as one sentence ending in a line end. Each checksum is
 * judged on its own by comparing its value before and after, with two hexadecimal digits for the
 * header's byte and four for the global one.
 */
#include "exchange/ChecksumReport.h"

#include "core/NumberText.h"

namespace exchange {

namespace {

// "0x1B", "0x5B1F": a byte or a checksum as the header shows it.
std::string change(const std::string& name, std::uint32_t before, std::uint32_t after, int digits)
{
    if (before == after) {
        return name + " checksum " + modCore::hexNumber(before, digits) + " was right";
    }
    return name + " checksum " + modCore::hexNumber(before, digits) + " is now " + modCore::hexNumber(after, digits);
}

}  // namespace

std::string checksumReport(std::uint8_t headerBefore, std::uint8_t headerAfter, std::uint16_t globalBefore,
                           std::uint16_t globalAfter, std::size_t bytesWritten)
{
    // The values after are not looked at here, so a caller may pass 0 only when both checksums
    // already held their right values.
    if (bytesWritten == 0) {
        return "Header checksum " + modCore::hexNumber(headerBefore, 2) + " and global checksum " + modCore::hexNumber(globalBefore, 4) +
               " were right; nothing was written.\n";
    }
    const std::string text = change("Header", headerBefore, headerAfter, 2) + "; " +
                             change("global", globalBefore, globalAfter, 4);
    return text + " (" + std::to_string(bytesWritten) + (bytesWritten == 1 ? " byte" : " bytes") + " written).\n";
}

}  // namespace exchange
