#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace rom {

struct CatalogueEntry {
    int index;                // the entry's place in the list
    std::string_view label;   // as the list shows it; begins with the index
    std::int32_t baseOffset;  // byte offset of the sprite's frame 0 in the ROM
};

// The whole catalogue in list order: every label, with the base offset that
// attachCatalogueOffsets lays down for it. The window, the tool, its help and
// the demo ROM all read it, so that an entry added here reaches all of them.
std::span<const CatalogueEntry> catalogue();

// Hands every entry its ROM base offset, entry by entry, in the order in
// which the catalogue lays them down.
void attachCatalogueOffsets(const std::function<void(int index, std::int32_t baseOffset)>& setItemData);

}  // namespace rom
