#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace rom {

struct FrameDifference {
    int sprite = 0;
    int frame = 0;
    int pixels = 0;  // how many of its 256 pixels have another colour index
};

struct [[nodiscard]] RomDifference {
    bool equal = true;                    // the same size and the same bytes
    std::vector<FrameDifference> frames;  // in catalogue order
    // Bytes outside the catalogue frames that lie wholly inside both files:
    // those that differ where both files have them, and those of a catalogue
    // frame that only the longer file has.
    std::int64_t bytesOutsideCatalogue = 0;
};

// What differs between two ROM images: the catalogue frames that lie inside
// both, pixel by pixel, and the other bytes, counted.
RomDifference compareRoms(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second);

}  // namespace rom
