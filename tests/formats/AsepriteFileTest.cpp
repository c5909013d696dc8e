/*
 * Checks the Aseprite writer and reader against bytes that the tests take apart or put together
 * themselves. The written file is walked field by field with a small cursor and then read back
 * through readAseprite. Reading is covered by two tables: files with the pixels expected of them,
 * and files with the exact refusal text expected. Both tables build their files from the ase
 * helpers and go through readOf, which supplies a size check that accepts everything. The last
 * test passes a size check of its own to see which sizes it is asked about.
 */
#include "formats/image/AsepriteFile.h"
#include "formats/image/ImageFormats.h"
#include "tests/support/AsepriteBytes.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

using formats::Argb;
using formats::argb;
using formats::image::FrameChoice;
using formats::image::Image;
using formats::image::ImageRead;
namespace ase = testsupport::ase;

constexpr Argb kWhite = argb(0xFF, 0xFF, 0xFF);
constexpr Argb kOrange = argb(0xFF, 0xC0, 0x80);
constexpr Argb kRed = argb(0xFF, 0x00, 0x00);
constexpr Argb kBlack = argb(0x00, 0x00, 0x00);
// The order is the palette order: in the cases below index 0 is white, 1 orange, 2 red and 3
// black.
const std::vector<Argb> kFour = {kWhite, kOrange, kRed, kBlack};

// The size check returns an empty string, which lets any size through. The quoted name given here
// is what the expected refusals begin with. The frame choice is how many frames a sprite has, then
// optionally the one to read.
ImageRead readOf(const ase::Bytes& bytes, FrameChoice frames = {1, std::nullopt})
{
    return formats::image::readAseprite("\"t.aseprite\"", bytes, [](int, int) { return std::string(); }, frames);
}

// The fields of a file the tool wrote, walked here apart from its reader.
struct Walk {
    // A reference, so the bytes walked must outlive the walk.
    const ase::Bytes& bytes;
    std::size_t at = 0;
    // Goes through at(), so a file that ends too early throws instead of being read past its end.
    unsigned u8() { return bytes.at(at++); }
    // The low byte is read in a statement of its own, because the operands of | have no fixed
    // order of evaluation and both calls move the cursor. The bytes 5A 01 give 0x015A.
    unsigned u16() { const unsigned low = u8(); return low | u8() << 8; }
    std::uint32_t u32() { const std::uint32_t low = u16(); return low | static_cast<std::uint32_t>(u16()) << 16; }
    // A string is a 16-bit length followed by that many characters, with no terminator.
    std::string str() { const unsigned n = u16(); std::string s(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n)); at += n; return s; }
};

// A palette image of six 4 x 4 frames, each pixel a colour index that
// differs from frame to frame.
Image sixFrames()
{
    Image image;
    image.width = 4;
    image.height = 24;
    image.indexed = true;
    image.palette = kFour;
    // i / 16 is the frame's number, and 16 * 7 is a multiple of 4, so the same place in the next
    // frame holds the next index. The top left pixel is 0 in frame 0 and (16 * 7 + 1) % 4 = 1 in
    // frame 1.
    for (int i = 0; i < image.width * image.height; ++i) image.indices.push_back(static_cast<std::uint8_t>((i * 7 + i / 16) % 4));
    return image;
}

// The written file holds what a reader of the format looks for: six
// indexed frames of the frame's size with the delay, the palette in order
// (old and new chunks), one background layer, a tag with the label over
// every frame, and each frame's pixels in a compressed cel.
TEST(AsepriteFile, WrittenFileHoldsTheFramesPaletteDelayAndTag)
{
    const Image image = sixFrames();
    // Six frames, a delay of 90 and the label for the tag; each of them is looked for in the bytes
    // below.
    const formats::image::ImageWrite written = formats::image::writeAseprite(image, {6, 90, "3-Hero Jumping"});
    ASSERT_EQ(written.refusal.text(), "");
    Walk walk{written.bytes};
    // The file begins with its own total size, so this catches a header that was not filled in
    // after the rest was written.
    EXPECT_EQ(walk.u32(), written.bytes.size());
    EXPECT_EQ(walk.u16(), 0xA5E0u);
    EXPECT_EQ(walk.u16(), 6u);
    EXPECT_EQ(walk.u16(), 4u);
    EXPECT_EQ(walk.u16(), 4u);
    EXPECT_EQ(walk.u16(), 8u);
    // The file header takes 128 bytes whatever it holds, and the first frame starts right after
    // it.
    walk.at = 128;
    bool sawTag = false, sawLayer = false, sawPalette = false;
    for (int frame = 0; frame < 6; ++frame) {
        SCOPED_TRACE(frame);
        const std::size_t frameStart = walk.at;
        const std::uint32_t frameSize = walk.u32();
        EXPECT_EQ(walk.u16(), 0xF1FAu);
        // The number of chunks stands twice in a frame's header, here in 16 bits and further on in
        // 32; for so few chunks both must agree.
        const unsigned oldCount = walk.u16();
        EXPECT_EQ(walk.u16(), 90u);
        walk.at += 2;
        const std::uint32_t chunks = walk.u32();
        EXPECT_EQ(chunks, oldCount);
        int cels = 0;
        for (std::uint32_t c = 0; c < chunks; ++c) {
            // Kept because a chunk's size counts from its own first byte, size field included.
            const std::size_t chunkStart = walk.at;
            const std::uint32_t size = walk.u32();
            const unsigned type = walk.u16();
            if (type == 0x2018) {
                // One tag, running from frame 0 to frame 5, the last of the six.
                EXPECT_EQ(walk.u16(), 1u);
                walk.at += 8;
                EXPECT_EQ(walk.u16(), 0u);
                EXPECT_EQ(walk.u16(), 5u);
                // These 13 bytes between the tag's range and its name are stepped over without
                // being compared.
                walk.at += 1 + 2 + 6 + 3 + 1;
                EXPECT_EQ(walk.str(), "3-Hero Jumping");
                sawTag = true;
            } else if (type == 0x2004) {
                // The mask keeps bits 1 and 8, and both must be set; other flags of the layer may
                // have any value.
                EXPECT_EQ(walk.u16() & 9u, 9u) << "a visible background layer";
                EXPECT_EQ(walk.u16(), 0u) << "an image layer";
                sawLayer = true;
            } else if (type == 0x2019) {
                // The number of entries, then the first and the last index changed: 4 entries, 0
                // to 3.
                EXPECT_EQ(walk.u32(), 4u);
                EXPECT_EQ(walk.u32(), 0u);
                EXPECT_EQ(walk.u32(), 3u);
                walk.at += 8;
                for (const Argb colour : kFour) {
                    // Each entry starts with a 16-bit field that has to be read past to reach the
                    // colour bytes.
                    walk.u16();
                    const unsigned r = walk.u8(), g = walk.u8(), b = walk.u8(), a = walk.u8();
                    EXPECT_EQ(argb(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b), static_cast<int>(a)), colour);
                }
                sawPalette = true;
            } else if (type == 0x2005) {
                ++cels;
                // The cel belongs to layer 0 and lies at 0, 0 with full opacity, so its 16 pixels
                // are the frame's pixels as they stand.
                EXPECT_EQ(walk.u16(), 0u);
                EXPECT_EQ(walk.u16(), 0u);
                EXPECT_EQ(walk.u16(), 0u);
                EXPECT_EQ(walk.u8(), 255u);
                EXPECT_EQ(walk.u16(), 2u) << "a compressed cel";
                walk.at += 7;
                EXPECT_EQ(walk.u16(), 4u);
                EXPECT_EQ(walk.u16(), 4u);
                // Exactly one frame of 4 x 4 pixels. Data that inflates to more makes uncompress
                // fail, and less is caught by the size check after it.
                uLongf plainSize = 16;
                std::vector<std::uint8_t> plain(16);
                // The compressed bytes have no length of their own; they run from the cursor to
                // the end of the chunk.
                ASSERT_EQ(uncompress(plain.data(), &plainSize, written.bytes.data() + walk.at,
                                     static_cast<uLong>(chunkStart + size - walk.at)),
                          Z_OK);
                ASSERT_EQ(plainSize, 16u);
                // Frames are stacked top to bottom in the image, so frame 2 starts at index 32.
                for (int i = 0; i < 16; ++i) EXPECT_EQ(plain[static_cast<std::size_t>(i)], image.indices[static_cast<std::size_t>(frame * 16 + i)]);
            }
            // Continues from the chunk's size and not from where the reads stopped, so chunk types
            // not handled above, and fields left unread, do not throw off the walk.
            walk.at = chunkStart + size;
        }
        EXPECT_EQ(cels, 1);
        // The chunks must fill the frame exactly, as the next frame is looked for at this
        // position.
        EXPECT_EQ(walk.at, frameStart + frameSize);
    }
    // These three are looked for over the whole file, not in each frame, which is why the flags
    // live outside the loop.
    EXPECT_TRUE(sawTag && sawLayer && sawPalette);

    // The same bytes now go through the reader, which must give back the image that was written.
    const ImageRead read = readOf(written.bytes, {6, std::nullopt});
    ASSERT_EQ(read.refusal.text(), "");
    EXPECT_EQ(read.image.indices, image.indices);
    EXPECT_EQ(read.image.palette, image.palette);
    // Asks for frame 4 alone out of six, so the result is one frame high and holds indices 4 * 16
    // = 64 up to 80.
    const ImageRead one = readOf(written.bytes, {6, 4});
    ASSERT_EQ(one.refusal.text(), "");
    EXPECT_EQ(one.image.height, 4);
    EXPECT_EQ(one.image.indices, std::vector<std::uint8_t>(image.indices.begin() + 64, image.indices.begin() + 80));
}

// Formats are compared by address, as both extensions and the name must lead to the same entry,
// whatever the case of the letters in the extension. The delays tried are the two ends of what an
// unsigned 16-bit field holds without zero, 1 and 65535, and the values just outside them.
TEST(AsepriteFile, TheRowTakesBothExtensionsAndRefusesADelayItCannotKeep)
{
    EXPECT_EQ(&formats::image::imageFormatFor("a/B.ASE"), &formats::image::kAsepriteFormat);
    EXPECT_EQ(&formats::image::imageFormatFor("b.aseprite"), &formats::image::kAsepriteFormat);
    EXPECT_EQ(formats::image::imageFormatNamed("aseprite"), &formats::image::kAsepriteFormat);
    EXPECT_EQ(formats::image::asepriteDelayRefusal(1).text(), "");
    EXPECT_EQ(formats::image::asepriteDelayRefusal(65535).text(), "");
    EXPECT_NE(formats::image::asepriteDelayRefusal(0).text(), "");
    EXPECT_NE(formats::image::asepriteDelayRefusal(65536).text(), "");
}

// One 4 x 4 frame's pixels as expected: a palette index each, or for a
// colour file each pixel's colour.
struct ReadCase {
    // Shown with each failure, as all cases run inside one test.
    std::string name;
    ase::File file;
    std::vector<std::uint8_t> indices;  // palette files
    std::vector<Argb> palette;      // palette files: what the image's palette must be
    // Left empty for palette files; the test takes an empty list here to mean that the image read
    // must be indexed.
    std::vector<Argb> colours;      // colour files
    // Both the number of frames asked for and the height expected, in units of 4 rows. The indices
    // of all frames follow one another in the expected list.
    int frames = 1;
};

ase::Frame frameOf(std::vector<ase::Bytes> chunks) { return ase::Frame{std::move(chunks), 100}; }

// Builds each file from chunks and writes the expected pixels out by hand, so the reader is not
// compared with anything derived from itself. A file's numbers are width, height, bits a pixel,
// flags and the transparent index. A cel's are its layer, x, y, width and height, and layers count
// from 0 in the order of their chunks.
std::vector<ReadCase> readCases()
{
    const ase::Bytes palette = ase::paletteChunk(kFour);
    const ase::Bytes background = ase::layerChunk({"Background", ase::kVisible | ase::kBackground});
    std::vector<ReadCase> cases;

    // A top layer's transparent index (0) shows the background's pixel,
    // which is opaque though it is index 0 as well.
    ase::Bytes top = {2, 0, 2, 2};
    // The 2 x 2 cel at 1, 1 lands on pixels 5, 6, 9 and 10. Its second value is the transparent 0,
    // so pixel 6 keeps the background's 1 while the other three become 2.
    cases.push_back({"two layers", {4, 4, 8, 1, 0, {frameOf({palette, background, ase::layerChunk({"Top"}),
                                                             ase::rawCel(0, 0, 0, 4, 4, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}),
                                                             ase::compressedCel(1, 1, 1, 2, 2, top)})}},
                     {0, 1, 1, 1, 1, 2, 1, 1, 1, 2, 2, 1, 1, 1, 1, 0},
                     kFour,
                     {}});

    // Cels off the top-left corner and past the bottom-right one keep only
    // what lands on the canvas; nothing covers the rest, which is the
    // transparent index (3 here) made fully transparent.
    ase::Bytes corner;
    // Gives three rows of 0, 1, 2. Placed at -1, -1 the cel loses its first row and first column,
    // which leaves 1, 2 in the top two rows of the canvas.
    for (std::uint8_t i = 0; i < 9; ++i) corner.push_back(i % 3);
    // This file has no background layer, so the palette expected differs from the stored one:
    // entry 3, black in the file, must come back with alpha 0.
    std::vector<Argb> seeThrough = kFour;
    seeThrough[3] = argb(0, 0, 0, 0);
    // The second frame's cel at 2, 3 has only its first row on the canvas, and of that only 1 and
    // 2, which become the last two pixels.
    cases.push_back({"cels off the corners", {4, 4, 8, 1, 3, {frameOf({palette, ase::layerChunk({"Art"}),
                                                                       ase::compressedCel(0, -1, -1, 3, 3, corner)}),
                                                              frameOf({ase::rawCel(0, 2, 3, 3, 3, {1, 2, 0, 0, 0, 0, 0, 0, 0})})}},
                     {1, 2, 3, 3, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,  //
                      3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 2},
                     seeThrough,
                     {},
                     2});

    // Frame 1's cel repeats frame 0's; a later layer's own cel goes over it.
    cases.push_back({"a linked frame", {4, 4, 8, 1, 0, {frameOf({palette, background, ase::layerChunk({"Dots"}),
                                                                 ase::compressedCel(0, 0, 0, 4, 4, ase::filled(4, 4, 2))}),
                                                        frameOf({ase::linkedCel(0, 0), ase::rawCel(1, 3, 3, 1, 1, {3})})}},
                     {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  //
                      2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3},
                     kFour,
                     {},
                     2});

    // The new palette chunk wins over the old ones beside it; without it,
    // an old one's colours (0 to 63 in 0x0011) are the palette.
    cases.push_back({"old palettes beside the new one",
                     {4, 4, 8, 1, 0, {frameOf({ase::oldPaletteChunk(0x0004, {0x123456, 0x654321}), palette, background,
                                               ase::rawCel(0, 0, 0, 4, 4, ase::filled(4, 4, 1))})}},
                     std::vector<std::uint8_t>(16, 1),
                     kFour,
                     {}});
    // The last argument moves the colours up by one, so entry 0 is expected to be black and the
    // two given become entries 1 and 2. Six-bit values are scaled to the full byte: 0x3F becomes
    // 0xFF, which makes 0x3F3F3F white and 0x3F0000 red.
    cases.push_back({"an old six-bit palette alone",
                     {4, 4, 8, 1, 0, {frameOf({ase::oldPaletteChunk(0x0011, {0x3F3F3F, 0x3F0000}, 1), background,
                                               ase::rawCel(0, 0, 0, 4, 4, ase::filled(4, 4, 2))})}},
                     std::vector<std::uint8_t>(16, 2),
                     {argb(0, 0, 0), kWhite, kRed},
                     {}});

    // A pixel beyond the palette keeps its index, for the image to be
    // refused by it: no entry added for the uncovered pixels gives it a
    // meaning (the transparent index 0 is shown opaque on the background).
    cases.push_back({"an index beyond the palette", {4, 4, 8, 1, 0, {frameOf({palette, background, ase::rawCel(0, 0, 0, 2, 1, {0, 4})})}},
                     {0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                     kFour,
                     {}});

    // Chunks the pixels do not need are passed over by their size.
    const ase::Bytes profile = ase::chunk(0x2007, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const ase::Bytes userData = ase::chunk(0x2020, {1, 0, 0, 0, 3, 0, 'a', 'b', 'c'});
    const ase::Bytes unknown = ase::chunk(0x7A7A, ase::filled(40, 1, 0xEE));
    // The extra chunks stand before, between and after those that matter. A wrong step over one of
    // them would lose the palette, the layer or the cel behind it, and the filled canvas of 3
    // would not come out.
    cases.push_back({"unknown chunks", {4, 4, 8, 1, 0, {frameOf({profile, palette, ase::tagsChunk("walk", 0, 0), unknown, background,
                                                                 userData, ase::rawCel(0, 0, 0, 4, 4, ase::filled(4, 4, 3)),
                                                                 ase::chunk(0x2006, ase::filled(20, 1, 0))})}},
                     std::vector<std::uint8_t>(16, 3),
                     kFour,
                     {}});

    // A hidden layer, and a shown layer inside a hidden group, show nothing.
    cases.push_back({"hidden layers and groups",
                     {4, 4, 8, 1, 0, {frameOf({palette, background, ase::layerChunk({"Hidden", ase::kEditable}),
                                               ase::layerChunk({"Folder", ase::kEditable, 1}),
                                               ase::layerChunk({"Inside", ase::kVisible, 0, 1}),
                                               ase::rawCel(0, 0, 0, 4, 4, ase::filled(4, 4, 1)),
                                               ase::rawCel(1, 0, 0, 4, 4, ase::filled(4, 4, 2)),
                                               ase::rawCel(3, 0, 0, 4, 4, ase::filled(4, 4, 3))})}},
                     std::vector<std::uint8_t>(16, 1),
                     kFour,
                     {}});

    // A cel's z-index moves it among the layers: the first layer's cel,
    // raised by one, comes after the second layer's.
    cases.push_back({"a z-index", {4, 4, 8, 1, 0, {frameOf({palette, background, ase::layerChunk({"Front"}), ase::layerChunk({"Back"}),
                                                            ase::rawCel(0, 0, 0, 4, 4, ase::filled(4, 4, 1)),
                                                            ase::rawCel(1, 0, 0, 1, 1, {2}, 255, 1),
                                                            ase::rawCel(2, 0, 0, 2, 1, {3, 3})})}},
                     {2, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                     kFour,
                     {}});

    // RGBA: alpha 0 shows the layer below; a multiply layer over nothing
    // changes nothing.
    ase::Bytes rgbaBottom, rgbaTop;
    // Orange everywhere except pixel 15, whose alpha is 0: that leaves one place where the layers
    // above have nothing beneath them.
    for (int i = 0; i < 16; ++i) rgbaBottom.insert(rgbaBottom.end(), {0xFF, 0xC0, 0x80, static_cast<std::uint8_t>(i == 15 ? 0 : 0xFF)});
    // One row of red in which only pixels 1 and 3 are opaque; pixels 0 and 2 must let the orange
    // through.
    for (int i = 0; i < 4; ++i) rgbaTop.insert(rgbaTop.end(), {0xFF, 0x00, 0x00, static_cast<std::uint8_t>(i % 2 ? 0xFF : 0)});
    std::vector<Argb> rgbaExpected(16, kOrange);
    rgbaExpected[1] = kRed;
    rgbaExpected[3] = kRed;
    // Pixel 15 is the lower right corner, 3 * 4 + 3, where the multiply layer's blue cel lies.
    // With nothing below to multiply with, its blue must come out unchanged.
    rgbaExpected[15] = argb(0, 0, 0xFF);
    // The last number of the third layer is its blend mode, 1 for multiply. The refusal table uses
    // the same mode over an opaque pixel.
    cases.push_back({"RGBA", {4, 4, 32, 1, 0, {frameOf({ase::layerChunk({"Paper"}), ase::layerChunk({"Ink"}),
                                                         ase::layerChunk({"Glow", ase::kVisible, 0, 0, 1}),
                                                         ase::compressedCel(0, 0, 0, 4, 4, rgbaBottom),
                                                         ase::rawCel(1, 0, 0, 4, 1, rgbaTop),
                                                         ase::rawCel(2, 3, 3, 1, 1, {0, 0, 0xFF, 0xFF})})}},
                     {},
                     {},
                     rgbaExpected});

    // Grayscale: a value and an alpha a pixel.
    ase::Bytes grey;
    // The upper two rows are 0xAA and the lower two 0x55, all opaque apart from pixel 0.
    for (int i = 0; i < 16; ++i) grey.insert(grey.end(), {static_cast<std::uint8_t>(i < 8 ? 0xAA : 0x55), static_cast<std::uint8_t>(i == 0 ? 0 : 0xFF)});
    std::vector<Argb> greyExpected(16, argb(0x55, 0x55, 0x55));
    for (int i = 0; i < 8; ++i) greyExpected[static_cast<std::size_t>(i)] = argb(0xAA, 0xAA, 0xAA);
    // A fully transparent pixel is expected as transparent black: its grey value 0xAA must not
    // survive in the colour.
    greyExpected[0] = argb(0, 0, 0, 0);
    cases.push_back({"grayscale", {4, 4, 16, 1, 0, {frameOf({ase::layerChunk({"Grey"}), ase::compressedCel(0, 0, 0, 4, 4, grey)})}},
                     {},
                     {},
                     greyExpected});
    return cases;
}

// Runs each file through the reader and compares the whole image. A refusal ends the test at that
// case, since there would be no pixels to compare and the later cases are then not run.
TEST(AsepriteFile, ReadsFilesAsTheEditorSavesThem)
{
    for (const ReadCase& c : readCases()) {
        SCOPED_TRACE(c.name);
        const ImageRead read = readOf(c.file.bytes(), {c.frames, std::nullopt});
        ASSERT_EQ(read.refusal.text(), "");
        EXPECT_EQ(read.image.width, 4);
        EXPECT_EQ(read.image.height, 4 * c.frames);
        // The reader must keep a palette file as indices and turn the RGBA and grayscale files
        // into colours.
        EXPECT_EQ(read.image.indexed, c.colours.empty());
        if (read.image.indexed) {
            EXPECT_EQ(read.image.indices, c.indices);
            EXPECT_EQ(read.image.palette, c.palette);
        } else {
            EXPECT_EQ(read.image.colours, c.colours);
        }
    }
}

// A file that must be refused. The text is compared in full, so a change of wording, position or
// number in a refusal has to be made here too.
struct RefusalCase {
    std::string name;
    ase::Bytes bytes;
    std::string expected;  // the whole refusal
    // Most cases hold one frame; those about frame counts or links set their own choice.
    FrameChoice frames = {1, std::nullopt};
};

// The first cases are well-formed files whose pixels cannot be kept exactly, then come frame
// counts that do not fit, and then damaged files. For the damaged ones the byte positions are
// computed from the sizes of the chunks in front, so they stay right if a helper's chunk changes
// its length.
std::vector<RefusalCase> refusalCases()
{
    const ase::Bytes palette = ase::paletteChunk(kFour);
    const ase::Bytes background = ase::layerChunk({"Background", ase::kVisible | ase::kBackground});
    // Covers the whole canvas with index 1, so each pixel of a layer above it has something to
    // blend with.
    const ase::Bytes under = ase::rawCel(0, 0, 0, 4, 4, ase::filled(4, 4, 1));
    // The flags and the depth have defaults that suit most cases; the two cases about groups pass
    // flags of 3.
    const auto oneFrame = [](std::vector<ase::Bytes> chunks, std::uint32_t flags = 1, unsigned depth = 8) {
        return ase::File{4, 4, depth, flags, 0, {frameOf(std::move(chunks))}}.bytes();
    };
    std::vector<RefusalCase> cases;
    // The cel is a single pixel at 2, 1, so the refusal must name just that place.
    cases.push_back({"a multiply layer over a pixel",
                     oneFrame({palette, background, ase::layerChunk({"Shade", ase::kVisible, 0, 0, 1}), under,
                               ase::rawCel(1, 2, 1, 1, 1, {3})}),
                     "\"t.aseprite\": layer \"Shade\", frame 0, pixel (2, 1): the layer's blend mode is multiply, which "
                     "changes the pixel below; only the normal blend mode is read."});
    // The cel's first pixel is the transparent index and mixes with nothing, so the first pixel to
    // be refused is the second one, at 1, 0.
    cases.push_back({"a layer's opacity",
                     oneFrame({palette, background, ase::layerChunk({"Faint", ase::kVisible, 0, 0, 0, 128}), under,
                               ase::rawCel(1, 0, 0, 2, 1, {0, 2})}),
                     "\"t.aseprite\": layer \"Faint\", frame 0, pixel (1, 0): the layer's opacity is 128 of 255, so the "
                     "pixel would be mixed with what lies below; only full opacity is read."});
    // Here the layer itself is at full opacity and the cel is not; the wording tells the two
    // apart.
    cases.push_back({"a cel's opacity",
                     oneFrame({palette, background, under, ase::layerChunk({"Cel"}), ase::rawCel(1, 3, 3, 1, 1, {2}, 100)}),
                     "\"t.aseprite\": layer \"Cel\", frame 0, pixel (3, 3): its cel's opacity is 100 of 255, so the "
                     "pixel would be mixed with what lies below; only full opacity is read."});
    // The child layer and its cel are plain, and the blend mode belongs to the group around it.
    // The refusal names the layer that holds the pixel and the group that causes the trouble.
    cases.push_back({"a group's blend mode",
                     oneFrame({palette, background, under, ase::layerChunk({"Group", ase::kVisible, 1, 0, 2}),
                               ase::layerChunk({"Child", ase::kVisible, 0, 1}), ase::rawCel(2, 0, 2, 1, 1, {2})},
                              3),
                     "\"t.aseprite\": layer \"Child\", frame 0, pixel (0, 2): the group \"Group\"'s blend mode is "
                     "screen, which changes the pixel below; only the normal blend mode is read."});
    // The same arrangement with normal blending, where the group's opacity of 100 is what stands
    // in the way.
    cases.push_back({"a group's opacity",
                     oneFrame({palette, background, under, ase::layerChunk({"Group", ase::kVisible, 1, 0, 0, 100}),
                               ase::layerChunk({"Child", ase::kVisible, 0, 1}), ase::rawCel(2, 1, 3, 1, 1, {2})},
                              3),
                     "\"t.aseprite\": layer \"Child\", frame 0, pixel (1, 3): the group \"Group\"'s opacity is 100 of "
                     "255, so the pixel would be mixed with what lies below; only full opacity is read."});
    // Only a cel header of type 3 with no tiles after it. The refusal names no pixel, since it
    // rests on the kind of layer alone.
    ase::Bytes tilemapCel = ase::celHeader(1, 0, 0, 3);
    cases.push_back({"a tilemap layer",
                     oneFrame({palette, background, under, ase::layerChunk({"Tiles", ase::kVisible, 2}), ase::chunk(0x2005, tilemapCel)}),
                     "\"t.aseprite\": layer \"Tiles\", frame 0: a tilemap layer's tiles are not read; merge it into an "
                     "image layer."});
    // Six frames are asked for and three are there, which is neither a whole sprite nor a part
    // that could be picked.
    cases.push_back({"a frame count that fits no sprite",
                     ase::File{4, 4, 8, 1, 0, {frameOf({palette}), frameOf({}), frameOf({})}}.bytes(),
                     "\"t.aseprite\" holds 3 frames, but a whole sprite has 6.", {6, std::nullopt}});
    // Here only frame 1 is wanted, yet the count still matters: with two frames in the file it is
    // not clear that frame 1 is the one of a sprite.
    cases.push_back({"a frame count that fits no --frame",
                     ase::File{4, 4, 8, 1, 0, {frameOf({palette}), frameOf({})}}.bytes(),
                     "\"t.aseprite\" holds 2 frames; frame 1 is read from a file of 6 frames, or of one.", {6, 1}});

    // The first chunk begins at 144, after the 128 bytes of the file header and the 16 of the
    // frame header. Its size is little-endian, so setting the two low bytes to 0xFF makes it claim
    // 65535.
    ase::Bytes pastTheEnd = oneFrame({palette, background, under});
    pastTheEnd[128 + 16 + 0] = 0xFF;  // the palette chunk's size
    pastTheEnd[128 + 16 + 1] = 0xFF;
    cases.push_back({"a chunk size past the end", pastTheEnd,
                     "\"t.aseprite\" is not a readable Aseprite file: frame 0's chunk 0 at byte 144 claims 65535 bytes, "
                     "but the frame has " + std::to_string(pastTheEnd.size() - 144) + " left."});

    // A size includes the chunk's own header of 6 bytes, so 5 is the largest value that cannot be
    // right. A reader that stepped on by such sizes could land inside a header, or, with 0, stay
    // where it is.
    ase::Bytes tooSmall = oneFrame({palette, background, under});
    tooSmall[144 + palette.size()] = 5;  // the layer chunk's size
    cases.push_back({"a chunk smaller than its header", tooSmall,
                     "\"t.aseprite\" is not a readable Aseprite file: frame 0's chunk 1 at byte " +
                         std::to_string(144 + palette.size()) + " claims 5 bytes, fewer than its own 6-byte header."});

    // The width and height follow the cel header as 16-bit words. Their product, 65535 * 65535 =
    // 4294836225, has to be refused from the claim alone, before memory is taken for it.
    ase::Bytes huge = ase::celHeader(0, 0, 0, 2);
    ase::word(huge, 65535);
    ase::word(huge, 65535);
    // A valid stream of 64 zero bytes, used again for the next case.
    const ase::Bytes packed = ase::zlibOf(ase::filled(64, 1, 0));
    huge.insert(huge.end(), packed.begin(), packed.end());
    // The cel is the third chunk, so its position is 144 plus the sizes of the palette and layer
    // chunks.
    cases.push_back({"a cel of 65535 x 65535 behind a few bytes", oneFrame({palette, background, ase::chunk(0x2005, huge)}),
                     "\"t.aseprite\" is not a readable Aseprite file: frame 0's chunk 2 at byte " +
                         std::to_string(144 + palette.size() + background.size()) +
                         ": the cel of layer \"Background\" claims 65535x65535 pixels, 4294836225 bytes, beyond the "
                         "33554432 bytes that all the compressed cels of a file may hold."});

    // The cel claims 4 x 4 pixels, 16 bytes, while the stream behind it inflates to 64, so
    // inflating must stop at the cel's size and report the rest.
    ase::Bytes shortCel = ase::celHeader(0, 0, 0, 2);
    ase::word(shortCel, 4);
    ase::word(shortCel, 4);
    shortCel.insert(shortCel.end(), packed.begin(), packed.end());
    cases.push_back({"compressed pixels of more than the cel", oneFrame({palette, background, ase::chunk(0x2005, shortCel)}),
                     "\"t.aseprite\" is not a readable Aseprite file: frame 0's chunk 2 at byte " +
                         std::to_string(144 + palette.size() + background.size()) +
                         ": the cel of layer \"Background\" is 4x4 pixels, but its compressed pixels hold more than "
                         "its 16 bytes."});

    // One byte is taken off the end while the header keeps the size of the complete file, so the
    // two differ by exactly one.
    ase::Bytes truncated = oneFrame({palette, background, under});
    truncated.pop_back();
    cases.push_back({"a file shorter than its header says", truncated,
                     "\"t.aseprite\" is not a readable Aseprite file: its header gives its size as " +
                         std::to_string(truncated.size() + 1) + " bytes, but it is " + std::to_string(truncated.size()) + "."});
    // Frame 0 has the layer but no cel on it, so the link in frame 1 leads nowhere. The additional
    // 16 in the position is the second frame's header.
    cases.push_back({"a link to a frame without the cel",
                     ase::File{4, 4, 8, 1, 0, {frameOf({palette, background}), frameOf({ase::linkedCel(0, 0)})}}.bytes(),
                     "\"t.aseprite\" is not a readable Aseprite file: frame 1's chunk 0 at byte " +
                         std::to_string(144 + 16 + palette.size() + background.size()) +
                         ": the cel of layer \"Background\" repeats frame 0, which has no cel of the layer.",
                     {2, std::nullopt}});
    // The pixels given are 4 x 3, which leaves 12 bytes in the chunk where the cel's size calls
    // for 16.
    cases.push_back({"a raw cel larger than its chunk", oneFrame({palette, background, ase::rawCel(0, 0, 0, 4, 4, ase::filled(4, 3, 1))}),
                     "\"t.aseprite\" is not a readable Aseprite file: frame 0's chunk 2 at byte " +
                         std::to_string(144 + palette.size() + background.size()) +
                         ": the cel of layer \"Background\" is 4x4 pixels, 16 bytes, but its chunk holds 12."});
    // The file is one file header and one frame header without chunks. Behind the 128 bytes there
    // is room for a single 16-byte frame header, so a claim of 6 can be refused before any frame
    // is read.
    ase::Bytes sixClaimed = ase::File{4, 4, 8, 1, 0, {frameOf({})}}.bytes();
    sixClaimed[6] = 6;  // the frame count, little-endian
    cases.push_back({"more frames than the file has room for", sixClaimed,
                     "\"t.aseprite\" is not a readable Aseprite file: its header claims 6 frames, but its " +
                         std::to_string(sixClaimed.size()) + " bytes hold 1 frame header at most."});
    // Only 8 bytes long, so it is also shorter than an Aseprite header; the refusal expected is
    // still the one about the magic number.
    cases.push_back({"a PNG", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'},
                     "\"t.aseprite\" is not an Aseprite file: it does not begin with the file header's magic number."});
    return cases;
}

// Compares each refusal's full text and limits the time it may take, so that a claim of huge sizes
// cannot pass the test by being worked through first.
TEST(AsepriteFile, RefusesWhatItCannotReadExactlyWithItsPlace)
{
    for (const RefusalCase& c : refusalCases()) {
        SCOPED_TRACE(c.name);
        // The processor time the read took, which other work on the machine
        // does not lengthen: a refusal costs well under a millisecond in a
        // plain build and stays far below the bound under the sanitizers.
        const std::clock_t start = std::clock();
        const ImageRead read = readOf(c.bytes, c.frames);
        // An expectation and not an assertion, so the text is still compared when a read was slow.
        EXPECT_LT(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 0.2);
        EXPECT_EQ(read.refusal.text(), c.expected);
    }
}

// The size check sees the frames read, stacked, before any chunk is read.
TEST(AsepriteFile, TheSizeCheckSeesTheFramesStacked)
{
    // Each frame's cel chunk holds a single byte, too little for a cel. If the chunks were read
    // before the size check, the refusal would be about them and not about the size.
    const ase::Bytes bytes = ase::File{16, 16, 8, 1, 0, std::vector<ase::Frame>(6, frameOf({ase::chunk(0x2005, {0})}))}.bytes();
    std::vector<std::pair<int, int>> seen;
    // Notes each size it is asked about and refuses it, so a read gets no further than this check.
    const auto check = [&seen](int width, int height) {
        seen.emplace_back(width, height);
        return std::string("\"t.aseprite\" is too large.");
    };
    // For a whole sprite the reader adds a sentence to the check's own text, as the size refused,
    // 16 x 96, is not one the file itself shows.
    EXPECT_EQ(formats::image::readAseprite("\"t.aseprite\"", bytes, check, {6, std::nullopt}).refusal.text(),
              "\"t.aseprite\" is too large. Its 6 frames of 16x16 are read as one image, stacked top to bottom.");
    // With one frame picked nothing is stacked, so the check's text must come back alone.
    EXPECT_EQ(formats::image::readAseprite("\"t.aseprite\"", bytes, check, {6, 2}).refusal.text(), "\"t.aseprite\" is too large.");
    // One call for each read, in this order: six frames of 16 rows make 96, and the single frame
    // stays at 16.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{16, 96}, {16, 16}}));
}

}  // namespace
