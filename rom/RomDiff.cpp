#include "RomDiff.h"

#include "Catalogue.h"
#include "FrameMath.h"
#include "SpriteFrame.h"

#include <algorithm>

namespace rom {

namespace {

modCore::SpriteFrame frameAt(std::span<const std::uint8_t> image, std::size_t offset)
{
    return modCore::SpriteFrame::fromBytes(image.subspan(offset).first<modCore::kFrameBytes>());
}

int changedPixels(const modCore::SpriteFrame& first, const modCore::SpriteFrame& second)
{
    int count = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            count += first.pixel(x, y) != second.pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

RomDifference compareRoms(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second)
{
    RomDifference difference;
    difference.equal = first.size() == second.size() && std::equal(first.begin(), first.end(), second.begin());
    if (difference.equal) {
        return difference;
    }

    const std::size_t common = std::min(first.size(), second.size());
    const std::size_t longer = std::max(first.size(), second.size());
    std::vector<bool> inFrame(common, false);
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
            std::fill_n(inFrame.begin() + static_cast<std::ptrdiff_t>(offset), modCore::kFrameBytes, true);
            if (!std::equal(first.begin() + static_cast<std::ptrdiff_t>(offset),
                            first.begin() + static_cast<std::ptrdiff_t>(offset + modCore::kFrameBytes),
                            second.begin() + static_cast<std::ptrdiff_t>(offset))) {
                difference.frames.push_back(
                    {entry.index, frame, changedPixels(frameAt(first, offset), frameAt(second, offset))});
            }
        }
    }
    for (std::size_t at = 0; at < common; ++at) {
        if (!inFrame[at] && first[at] != second[at]) {
            ++difference.bytesOutsideCatalogue;
        }
    }
    return difference;
}

}  // namespace rom
