#include "RomDiff.h"

#include "Catalogue.h"
#include "FrameMath.h"
#include "SpriteFrame.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace rom {

namespace {

// A pixel differs where either of its two bit planes does: a frame is 32
// pairs of plane bytes, one row of eight pixels each.
int changedPixels(const std::uint8_t* first, const std::uint8_t* second)
{
    int count = 0;
    for (std::size_t row = 0; row < modCore::kFrameBytes; row += 2) {
        const unsigned planes = static_cast<unsigned>((first[row] ^ second[row]) | (first[row + 1] ^ second[row + 1]));
        count += std::popcount(planes);
    }
    return count;
}

// Bytes that differ in a range, found a block at a time: equal blocks, by
// far the most in a ROM that changed a little, cost one memcmp each.
std::int64_t differingBytes(const std::uint8_t* first, const std::uint8_t* second, std::size_t size)
{
    constexpr std::size_t kBlock = 256;
    std::int64_t count = 0;
    for (std::size_t at = 0; at < size; at += kBlock) {
        const std::size_t length = std::min(kBlock, size - at);
        if (std::memcmp(first + at, second + at, length) == 0) {
            continue;
        }
        for (std::size_t i = at; i < at + length; ++i) {
            count += first[i] != second[i] ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

RomDifference compareRoms(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second)
{
    RomDifference difference;
    difference.equal = first.size() == second.size() &&
                       (first.empty() || std::memcmp(first.data(), second.data(), first.size()) == 0);
    if (difference.equal) {
        return difference;
    }

    const std::size_t common = std::min(first.size(), second.size());
    const std::size_t longer = std::max(first.size(), second.size());
    std::vector<std::pair<std::size_t, std::size_t>> inFrames;  // [begin, end) of each frame both files hold
    for (const CatalogueEntry& entry : catalogue()) {
        for (int frame = 0; frame < kFramesPerSprite; ++frame) {
            const auto offset = static_cast<std::size_t>(frameOffset(entry.baseOffset, frame));
            if (offset + modCore::kFrameBytes > common) {
                // A frame the shorter file cuts off: each of its bytes that
                // only the longer one has differs.
                const std::size_t end = std::min(offset + modCore::kFrameBytes, longer);
                const std::size_t from = std::max(offset, common);
                difference.bytesOutsideCatalogue += end > from ? static_cast<std::int64_t>(end - from) : 0;
                continue;
            }
            inFrames.emplace_back(offset, offset + modCore::kFrameBytes);
            if (std::memcmp(first.data() + offset, second.data() + offset, modCore::kFrameBytes) != 0) {
                difference.frames.push_back(
                    {entry.index, frame, changedPixels(first.data() + offset, second.data() + offset)});
            }
        }
    }
    // The bytes between the frames, in the files' order.
    std::sort(inFrames.begin(), inFrames.end());
    std::size_t from = 0;
    for (const auto& [begin, end] : inFrames) {
        if (begin > from) {
            difference.bytesOutsideCatalogue += differingBytes(first.data() + from, second.data() + from, begin - from);
        }
        from = std::max(from, end);
    }
    if (common > from) {
        difference.bytesOutsideCatalogue += differingBytes(first.data() + from, second.data() + from, common - from);
    }
    return difference;
}

}  // namespace rom
