/*
 * Checks reading, writing and recognising through kAcoPalette against bytes written out by hand.
 * Two blocks hold the same two colours, the second with names as well, and the tests join, cut or
 * patch copies of them. Offsets therefore refer to the 68 bytes of the joined file or to the 24 of
 * the first block alone. A refusal is checked for its place and its reason, and the writer must
 * give the same blocks byte for byte.
 */
#include "formats/palette/AcoPalette.h"
#include "tests/formats/PaletteTestBytes.h"

#include <gtest/gtest.h>

namespace {

using formats::argb;
using formats::palette::kAcoPalette;
using namespace paletteTest;

// Two colours, E0F8D0 and 081820, each channel as c * 257.
const Bytes kVersion1 = {0x00, 0x01, 0x00, 0x02,                                            // version 1, 2 colours
                         0x00, 0x00, 0xE0, 0xE0, 0xF8, 0xF8, 0xD0, 0xD0, 0x00, 0x00,        // byte 4
                         0x00, 0x00, 0x08, 0x08, 0x18, 0x18, 0x20, 0x20, 0x00, 0x00};       // byte 14
// The byte numbers count from the start of the joined file, after the 24 bytes of version 1. An
// entry is 10 colour bytes, a big-endian 32-bit count of UTF-16 units and the units, closing zero
// included: "Lt" has length 3. An entry takes 10 + 4 + 6 = 20 bytes, and the file ends at 24 + 4 +
// 40 = 68.
const Bytes kVersion2 = {0x00, 0x02, 0x00, 0x02,                                            // byte 24
                         0x00, 0x00, 0xE0, 0xE0, 0xF8, 0xF8, 0xD0, 0xD0, 0x00, 0x00,        // byte 28
                         0x00, 0x00, 0x00, 0x03, 0x00, 0x4C, 0x00, 0x74, 0x00, 0x00,        // "Lt"
                         0x00, 0x00, 0x08, 0x08, 0x18, 0x18, 0x20, 0x20, 0x00, 0x00,        // byte 48
                         0x00, 0x00, 0x00, 0x03, 0x00, 0x44, 0x00, 0x6B, 0x00, 0x00};       // "Dk"

const std::vector<formats::Argb> kTwo = {argb(0xE0, 0xF8, 0xD0), argb(0x08, 0x18, 0x20)};

TEST(AcoPalette, BothBlocksGiveTheColoursOfVersion2)
{
    const auto read = kAcoPalette.read(joined({kVersion1, kVersion2}));
    ASSERT_TRUE(read.ok()) << read.refusal.where << ": " << read.refusal.why;
    EXPECT_EQ(coloursOf(read), kTwo);
    // Entries of version 1 would lie at bytes 4 and 14, so these places show which block was used;
    // the colours cannot, being equal in both.
    EXPECT_EQ(originsOf(read), (std::vector<std::string>{"entry 1 at byte 28", "entry 2 at byte 48"}));
}

TEST(AcoPalette, EitherBlockAloneIsRead)
{
    const auto first = kAcoPalette.read(kVersion1);
    ASSERT_TRUE(first.ok()) << first.refusal.why;
    EXPECT_EQ(coloursOf(first), kTwo);
    EXPECT_EQ(originsOf(first), (std::vector<std::string>{"entry 1 at byte 4", "entry 2 at byte 14"}));

    const auto second = kAcoPalette.read(kVersion2);
    ASSERT_TRUE(second.ok()) << second.refusal.why;
    EXPECT_EQ(coloursOf(second), kTwo);
}

TEST(AcoPalette, SixteenBitChannelsAreRoundedToEightBits)
{
    // 0x00FF is 0.99 of 255ths: rounded, 1 where its high byte would give 0.
    const Bytes file = {0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x80, 0xFF, 0xFF, 0x12, 0x34};
    // 0x0080 is 128 / 257 = 0.498 and goes down to 0, 0xFFFF is exactly 255, and the fourth word,
    // 0x1234, has no part in an RGB colour.
    const auto read = kAcoPalette.read(file);
    ASSERT_TRUE(read.ok()) << read.refusal.why;
    EXPECT_EQ(coloursOf(read), (std::vector<formats::Argb>{argb(1, 0, 255)}));
}

TEST(AcoPalette, WritesBothBlocksWithTheNamesInUtf16)
{
    const std::vector<std::string> names = {"Lt", "Dk"};
    EXPECT_EQ(kAcoPalette.write(kTwo, names, "title"), joined({kVersion1, kVersion2}));
}

// The literal is split before the A because a hex escape takes in all the hex digits that follow,
// and A is one.
TEST(AcoPalette, NamesThatAreNotAsciiAreWrittenAsUtf16)
{
    // "é" is one unit, "😀" two; a byte that is not UTF-8, and a lead byte
    // without its continuation, are each U+FFFD.
    const std::vector<std::string> names = {"\xC3\xA9\xF0\x9F\x98\x80\xFF\xC3" "A"};
    const Bytes file = kAcoPalette.write(std::vector<formats::Argb>{argb(1, 2, 3)}, names, "");
    // Length 7 is one unit for é, the surrogate pair D83D DE00, two U+FFFD, the A kept after the
    // broken lead byte, and the closing zero.
    const Bytes name = {0x00, 0x00, 0x00, 0x07, 0x00, 0xE9, 0xD8, 0x3D, 0xDE, 0x00,
                        0xFF, 0xFD, 0xFF, 0xFD, 0x00, 0x41, 0x00, 0x00};
    ASSERT_GE(file.size(), name.size());
    EXPECT_EQ(Bytes(file.end() - static_cast<std::ptrdiff_t>(name.size()), file.end()), name);
    EXPECT_TRUE(kAcoPalette.read(file).ok());
}

// The version 2 block with its first entry's name length replaced.
Bytes withNameLength(std::initializer_list<std::uint8_t> length)
{
    // The first name's length starts at 24 + 4 + 10 = 38 and is four bytes wide. The file keeps
    // its 68 bytes, so a large length points past the end.
    Bytes file = joined({kVersion1, kVersion2});
    std::copy(length.begin(), length.end(), file.begin() + 38);
    return file;
}

// The file is taken by value, so the shared constants stay unchanged; at must lie inside it, as
// the index is not checked.
Bytes withByte(Bytes file, std::size_t at, std::uint8_t value)
{
    file[at] = value;
    return file;
}

TEST(AcoPalette, MalformedFilesAreRefusedWithTheirPlace)
{
    const Bytes both = joined({kVersion1, kVersion2});
    // The patched bytes are the low bytes of 16-bit fields: 5, 15 and 49 of a colour space, 27 of
    // the version 2 count. Counts of 3 and 1 also disagree with the bytes that follow, but the
    // refusal wanted is the mismatch between the blocks. The cut at 40 leaves two of the four
    // length bytes.
    const std::vector<RefusedFile> cases = {
        {"empty", {}, "byte 0", "the file ends before the version and colour count"},
        {"header cut", {0x00, 0x01, 0x00}, "byte 3", "the file ends before the version"},
        {"version 3", {0x00, 0x03, 0x00, 0x00}, "byte 0", "the version is 3"},
        {"an entry cut", Bytes(kVersion1.begin(), kVersion1.end() - 1), "entry 2 at byte 14",
         "the file ends at byte 23, before the 10 bytes of this entry; the version 1 block at byte 0 announces "
         "2 colours"},
        {"a count past the file", {0x00, 0x01, 0xFF, 0xFF}, "entry 1 at byte 4", "announces 65535 colours"},
        {"a CMYK entry", withByte(kVersion1, 15, 0x02), "entry 2 at byte 14", "colour space 2 (CMYK) is not RGB"},
        {"a Lab entry in version 2", withByte(both, 49, 0x07), "entry 2 at byte 48", "colour space 7 (Lab)"},
        {"an unknown space", withByte(kVersion1, 5, 0x0A), "entry 1 at byte 4", "colour space 10 is not RGB"},
        {"three bytes after version 1", joined({kVersion1, {0x00, 0x02, 0x00}}), "byte 24",
         "the file goes on after the 2 colours of version 1"},
        {"version 1 twice", joined({kVersion1, kVersion1}), "byte 24", "not with the header of a version 2 block"},
        {"version 2 of more colours", withByte(both, 27, 0x03), "byte 24",
         "the version 2 block holds 3 colours, the version 1 block 2 colours"},
        {"version 2 of fewer colours", withByte(both, 27, 0x01), "byte 24",
         "the version 2 block holds 1 colour, the version 1 block 2 colours"},
        {"a name past the end", withNameLength({0x00, 0x00, 0x01, 0x00}), "entry 1 at byte 28",
         "its name of 256 UTF-16 units runs past the end of the file at byte 68"},
        {"a huge name", withNameLength({0xFF, 0xFF, 0xFF, 0xFF}), "entry 1 at byte 28", "4294967295 UTF-16 units"},
        {"a name length cut", Bytes(both.begin(), both.begin() + 40), "entry 1 at byte 28",
         "inside the length of this entry's name"},
        {"bytes after version 2", joined({both, {0x00}}), "byte 68",
         "the file goes on after the 2 colours of its version 2 block"},
    };
    for (const RefusedFile& refused : cases) {
        SCOPED_TRACE(refused.label);
        expectRefused(kAcoPalette, refused);
    }
}

TEST(AcoPalette, RecognisesAWholeFileByItsVersion)
{
    EXPECT_TRUE(kAcoPalette.recognises(kVersion1));
    EXPECT_TRUE(kAcoPalette.recognises(joined({kVersion1, kVersion2})));
    EXPECT_TRUE(kAcoPalette.recognises(kVersion2));
    // A right header is not enough: one entry outside RGB makes the file unrecognised.
    EXPECT_FALSE(kAcoPalette.recognises(withByte(kVersion1, 15, 0x02)));
    EXPECT_FALSE(kAcoPalette.recognises(textBytes("GIMP Palette\n")));
    EXPECT_FALSE(kAcoPalette.recognises(Bytes{0x00, 0x01}));
}

}  // namespace
