#include "formats/patch/Crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Published check values of this CRC-32, at lengths on both sides of the
// eight-byte steps.
TEST(Crc32, GivesTheKnownValues)
{
    EXPECT_EQ(formats::patch::crc32({}), 0x00000000u);
    EXPECT_EQ(formats::patch::crc32(bytesOf("a")), 0xE8B7BE43u);
    EXPECT_EQ(formats::patch::crc32(bytesOf("123456789")), 0xCBF43926u);
    EXPECT_EQ(formats::patch::crc32(bytesOf("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
    EXPECT_EQ(formats::patch::crc32(std::vector<std::uint8_t>(32, 0)), 0x190A55ADu);
}

TEST(Crc32, TakenInPiecesGivesTheWhole)
{
    const std::vector<std::uint8_t> text = bytesOf("The quick brown fox jumps over the lazy dog");
    const std::span<const std::uint8_t> whole(text);
    for (std::size_t split = 0; split <= text.size(); ++split) {
        EXPECT_EQ(formats::patch::crc32(whole.subspan(split), formats::patch::crc32(whole.first(split))), 0x414FA339u) << split;
    }
}

}  // namespace
