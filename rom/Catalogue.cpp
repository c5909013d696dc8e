/*
 * Builds the list of sprites by joining a table of labels with ROM offsets that are given
 * separately. A label's place in the table is its index, and attachCatalogueOffsets reports an
 * offset for each index through a callback. The first call of catalogue() makes the entries, lets
 * that callback fill in their offsets and keeps the result for later calls.
 */
#include "rom/Catalogue.h"

#include "core/SpriteFrame.h"
#include "rom/FrameMath.h"

#include <iterator>
#include <vector>

namespace rom {

namespace {

constexpr std::string_view kLabels[] = {
    "0-Hero Walking",
    "1-Hero Bicycle",
    "2-Rival",
    "3-Prof. Brenlow",
    "4-Jorrin",
    "5-Keldo",
    "6-Girl",
    "7-Oldman",
    "8-Girl",
    "9-Punk",
    "10-Girl",
    "11-Scientist",
    "12-Girl",
    "13-Girl",
    "14-Scientist",
    "15-Girl",
    "16-Girl",
    "17-Girl",
    "18-Man",
    "19-Man",
    "20-Girl",
    "21-Oldman",
    "22-Girl",
    "23-Man",
    "24-Boy",
    "25-Girl",
    "26-Man",
    "27-Man",
    "28-Girl",
    "29-Man",
    "30-Girl",
    "31-Boy",
    "32-Girl",
    "33-Girl",
    "34-Girl",
    "35-Boy",
    "36-Girl",
    "37-Girl",
    "38-Girl",
    "39-Boy",
    "40-Boy",
    "41-Surfing Zibb",
    "42-Rocket",
    "43-Rocket",
    "44-Nurse",
    "45-Man",
    "46-Man",
    "47-Fisher",
    "48-Scientist",
    "49-Girl",
    "50-Man",
    "51-Gentleman",
    "52-Man",
    "53-Guy",
    "54-Boy ? Jorrin",
    "55-Scientist",
    "56-Punk",
    "57-Biker",
    "58-Punk",
    "59-Ground Zibb",
    "60-Balloon Zibb",
    "61-Flying Zibb",
    "62-Thumbarok",
    "63-Dancing Tree(4)",
    "64-Swimming Zibb",
    "65-ZibbBall(1)",
    "66-Zibbalog(1)",
    "67-Note(1)",
};

// Sprites that lie back to back in the ROM are one sprite's six frames apart.
constexpr std::int32_t kSpriteStride = kFramesPerSprite * static_cast<std::int32_t>(modCore::kFrameBytes);

}  // namespace

void attachCatalogueOffsets(const std::function<void(int index, std::int32_t baseOffset)>& setItemData)
{
    // Entries first..last sit back to back; base is where entry k would sit.
    const auto run = [&setItemData](int first, int last, int k, std::int32_t base) {
        for (int i = first; i <= last; ++i) {
            // Entry 3 of run(3, 14, 2, 787392) lies at (3 - 2) * 384 + 787392 = 787776.
            setItemData(i, (i - k) * kSpriteStride + base);
        }
    };

    setItemData(0, 786432);
    setItemData(1, 786816);
    setItemData(2, 787392);
    run(3, 14, 2, 787392);
    // Entry k need not lie at base itself: entry 14 was laid at 792000, yet this run counts from
    // 792192, which leaves a gap of 192 bytes before entry 15.
    run(15, 23, 14, 792192);
    run(24, 40, 22, 795648);
    setItemData(41, 805248);
    setItemData(42, 805632);
    setItemData(43, 806016);
    run(44, 50, 43, 806208);
    setItemData(51, 809664);
    setItemData(52, 810048);
    setItemData(53, 810432);
    setItemData(54, 810816);
    run(55, 67, 55, 812160);
}

std::span<const CatalogueEntry> catalogue()
{
    // Made once and kept until the program ends, so the returned span stays valid.
    static const std::vector<CatalogueEntry> entries = [] {
        std::vector<CatalogueEntry> laid;
        for (std::size_t i = 0; i < std::size(kLabels); ++i) {
            laid.push_back(CatalogueEntry{static_cast<int>(i), kLabels[i], 0});
        }
        // at() throws for an index without a label; a label whose index is not reported would keep
        // offset 0.
        attachCatalogueOffsets([&laid](int index, std::int32_t baseOffset) { laid.at(index).baseOffset = baseOffset; });
        return laid;
    }();
    return entries;
}

}  // namespace rom
