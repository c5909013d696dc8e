#include "formats/patch/Crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Published check values of this CRC-32, at lengths on both sides of eight.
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
    // An empty run that points nowhere keeps what came before.
    EXPECT_EQ(formats::patch::crc32({}, 0x414FA339u), 0x414FA339u);
}

// Every length from none to a few folding steps, at every alignment, and a
// long run, against zlib's plain computation of the same CRC-32.
TEST(Crc32, AgreesWithZlibAtEveryLengthAndAlignment)
{
    std::mt19937 random(35);
    std::vector<std::uint8_t> bytes((1 << 20) + 40);
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    const auto zlibCrc = [](const std::uint8_t* at, std::size_t length) {
        return static_cast<std::uint32_t>(::crc32(0, at, static_cast<uInt>(length)));
    };
    for (std::size_t offset = 0; offset < 16; ++offset) {
        for (std::size_t length = 0; length <= 300; ++length) {
            ASSERT_EQ(formats::patch::crc32(std::span(bytes).subspan(offset, length)), zlibCrc(&bytes[offset], length))
                << length << " bytes from " << offset;
        }
    }
    const std::span<const std::uint8_t> longRun = std::span(bytes).subspan(3, bytes.size() - 8);
    EXPECT_EQ(formats::patch::crc32(longRun), zlibCrc(longRun.data(), longRun.size()));
    EXPECT_EQ(formats::patch::crc32(longRun.subspan(1000), formats::patch::crc32(longRun.first(1000))),
              zlibCrc(longRun.data(), longRun.size()));
}

}  // namespace
