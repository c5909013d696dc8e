#include "rom/RomDiff.h"

#include "core/SpriteFrame.h"
#include "rom/Catalogue.h"
#include "rom/FrameMath.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace rom {

namespace {

// How many of a frame's pixels differ: a pixel differs where either of its
// plane bits does, so each row's two plane bytes are compared at once.
int changedPixels(const std::uint8_t* first, const std::uint8_t* second)
{
    int count = 0;
    for (std::size_t at = 0; at < modCore::kFrameBytes; at += 2) {
        const unsigned differs = static_cast<unsigned>(first[at] ^ second[at]) |
                                 static_cast<unsigned>(first[at + 1] ^ second[at + 1]);
        count += std::popcount(differs);
    }
    return count;
}

// Bytes that differ in [from, to), compared in blocks first so that equal
// stretches cost a memcmp.
std::int64_t differingBytes(const std::uint8_t* first, const std::uint8_t* second, std::size_t from, std::size_t to)
{
    constexpr std::size_t kBlock = 256;
    std::int64_t count = 0;
    for (std::size_t at = from; at < to; at += kBlock) {
        const std::size_t end = std::min(at + kBlock, to);
        if (std::memcmp(first + at, second + at, end - at) == 0) {
            continue;
        }
        for (std::size_t i = at; i < end; ++i) {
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
    // The frames that lie inside both files, as byte ranges; the bytes
    // between them are compared as runs.
    std::vector<std::pair<std::size_t, std::size_t>> inFrames;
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
    std::sort(inFrames.begin(), inFrames.end());
    std::size_t at = 0;
    for (const auto& [from, to] : inFrames) {
        if (from > at) {
            difference.bytesOutsideCatalogue += differingBytes(first.data(), second.data(), at, from);
        }
        at = std::max(at, to);
    }
    if (common > at) {
        difference.bytesOutsideCatalogue += differingBytes(first.data(), second.data(), at, common);
    }
    return difference;
}

}  // namespace rom
