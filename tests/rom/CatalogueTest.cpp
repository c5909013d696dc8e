/*
 * Checks the sprite table that rom::catalogue() returns against offsets written out by hand, and
 * the table's own fields against each other. Count, order and offsets are tested directly and
 * again through the callback of attachCatalogueOffsets, so both ways of walking the table must
 * agree. The last test looks at the distances between neighbours instead, which shows where a
 * block of sprites breaks off when an offset is wrong.
 */
#include "rom/Catalogue.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

// The base offsets as the catalogue lists them, written out one by one so
// that the runs that compute them are checked against something independent.
const std::vector<std::int32_t> kExpectedOffsets = {
    786432, 786816, 787392, 787776, 788160, 788544, 788928, 789312,  // 0-7
    789696, 790080, 790464, 790848, 791232, 791616, 792000, 792576,  // 8-15
    792960, 793344, 793728, 794112, 794496, 794880, 795264, 795648,  // 16-23
    796416, 796800, 797184, 797568, 797952, 798336, 798720, 799104,  // 24-31
    799488, 799872, 800256, 800640, 801024, 801408, 801792, 802176,  // 32-39
    802560, 805248, 805632, 806016, 806592, 806976, 807360, 807744,  // 40-47
    808128, 808512, 808896, 809664, 810048, 810432, 810816, 812160,  // 48-55
    812544, 812928, 813312, 813696, 814080, 814464, 814848, 815232,  // 56-63
    815616, 816000, 816384, 816768,  // 64-67
};

std::vector<std::int32_t> catalogueOffsets()
{
    std::vector<std::int32_t> offsets;
    for (const rom::CatalogueEntry& entry : rom::catalogue()) {
        offsets.push_back(entry.baseOffset);
    }
    return offsets;
}

TEST(Catalogue, OffsetsAreTheListedOnes)
{
    EXPECT_EQ(catalogueOffsets(), kExpectedOffsets);
}

// The build counts the labels for the manual pages; it must count what the
// code holds.
TEST(Catalogue, TheBuildCountsTheSameEntries)
{
    // BRIMVALE_CATALOGUE_SIZE is a macro that comes from outside the source, so adding an entry
    // without the build noticing fails here.
    EXPECT_EQ(rom::catalogue().size(), static_cast<std::size_t>(BRIMVALE_CATALOGUE_SIZE));
}

TEST(Catalogue, EntriesKnowTheirOwnIndex)
{
    for (std::size_t i = 0; i < rom::catalogue().size(); ++i) {
        EXPECT_EQ(rom::catalogue()[i].index, static_cast<int>(i));
    }
}

TEST(Catalogue, AttachesEveryEntryOnceInListOrder)
{
    std::vector<std::pair<int, std::int32_t>> calls;
    rom::attachCatalogueOffsets([&calls](int index, std::int32_t baseOffset) { calls.emplace_back(index, baseOffset); });

    // Fatal on purpose: the loop below uses the call number to index kExpectedOffsets, and a
    // surplus call would read past its end.
    ASSERT_EQ(calls.size(), kExpectedOffsets.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].first, static_cast<int>(i)) << "call " << i;
        EXPECT_EQ(calls[i].second, kExpectedOffsets[i]) << "entry " << i;
    }
}

TEST(Catalogue, EachLabelStartsWithItsIndexAndAHyphen)
{
    for (const rom::CatalogueEntry& entry : rom::catalogue()) {
        // The hyphen is part of the prefix so that entry 1 cannot pass with a label such as
        // "10-Girl", whose first two characters are "10" and not "1-".
        const std::string prefix = std::to_string(entry.index) + "-";
        const std::string_view label = entry.label;
        EXPECT_EQ(label.substr(0, prefix.size()), prefix) << label;
        EXPECT_GT(label.size(), prefix.size()) << "entry " << entry.index << " has no description";
    }
}

TEST(Catalogue, LabelsOfNote)
{
    const std::vector<std::pair<int, std::string_view>> cases = {
        {0, "0-Hero Walking"},  {1, "1-Hero Bicycle"},   {2, "2-Rival"},
        {3, "3-Prof. Brenlow"}, {9, "9-Punk"},           {10, "10-Girl"},
        {24, "24-Boy"},         {41, "41-Surfing Zibb"}, {54, "54-Boy ? Jorrin"},
        {63, "63-Dancing Tree(4)"}, {65, "65-ZibbBall(1)"}, {66, "66-Zibbalog(1)"},
        {67, "67-Note(1)"},
    };
    for (const auto& [index, label] : cases) {
        EXPECT_EQ(rom::catalogue()[static_cast<std::size_t>(index)].label, label);
    }
}

TEST(Catalogue, SpritesFollowEachOtherExceptAtSevenGaps)
{
    // Distance from entry i-1 to entry i where it is not one sprite (384 bytes).
    const std::vector<std::pair<int, std::int32_t>> gaps = {
        {2, 576}, {15, 576}, {24, 768}, {41, 2688}, {44, 576}, {51, 768}, {55, 1344},
    };
    const std::vector<std::int32_t> offsets = catalogueOffsets();
    for (std::size_t i = 1; i < offsets.size(); ++i) {
        // One sprite is six frames of 64 bytes, 384 in all, unless the entry is in the gap list.
        // For i = 2 the list gives 576, which is 787392 - 786816; for i = 3 the default holds,
        // 787776 - 787392 = 384.
        std::int32_t expected = 384;
        for (const auto& [index, distance] : gaps) {
            if (static_cast<std::size_t>(index) == i) {
                expected = distance;
            }
        }
        EXPECT_EQ(offsets[i] - offsets[i - 1], expected) << "between entries " << i - 1 << " and " << i;
    }
}

}  // namespace
