#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace rom {

constexpr int kCatalogueSize = 68;

// The catalogue's labels in list order; each begins with its own index.
extern const std::array<std::string_view, kCatalogueSize> kCatalogueLabels;

// Hands every entry its ROM base offset (the byte offset of its frame 0),
// entry by entry, in the order in which the catalogue lays them down.
void attachCatalogueOffsets(const std::function<void(int index, std::int32_t baseOffset)>& setItemData);

// The 68 base offsets, as attachCatalogueOffsets lays them down.
std::array<std::int32_t, kCatalogueSize> catalogueOffsets();

}  // namespace rom
