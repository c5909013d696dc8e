/*
 * Gives the import command images, arguments and ROMs that it must refuse, and checks the exit
 * code, the wording and that the ROM is unchanged. Most of this is a table: refusalCases pairs a
 * function that makes the image with the arguments, the ROM's size and parts of the expected
 * message, and one test runs each row in a temporary folder of its own. Exit code 1 stands for a
 * refused import, 2 for wrong usage. A ROM path that leads to a folder has a test of its own, as
 * the table can describe a file or none.
 */
#include "tests/cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace clitest {
namespace {

using ImageMaker = std::function<void(const std::string& path)>;

// A valid image in the display colours, height 16 or 96, with one pixel
// changed to each of the given colours.
ImageMaker imageWith(int width, int height, std::vector<std::tuple<int, int, Argb>> pixels = {})
{
    // The parameters are captured by copy, as the returned function runs long after this call has
    // ended.
    return [=](const std::string& path) {
        IndexGrid grid = patternGrid(height);
        grid.width = width;
        // The pattern is 16 wide, so a width of 17 needs more cells: 16 * 96 = 1536 grow to 17 *
        // 96 = 1632, the new ones with index 1. The pattern's rows shift, which does not matter
        // where the size alone is refused.
        grid.indices.resize(static_cast<std::size_t>(width * height), 1);
        FixtureImage image = colourImage(grid, displayColours(), Pixels::Rgba);
        for (const auto& [x, y, colour] : pixels) {
            // The pixels are set in the finished RGBA image, past the colour indices, so a colour
            // outside the display colours or a partly transparent one can be stored.
            image.setPixel(x, y, colour);
        }
        savePng(image, path);
    };
}

std::string lastLine(const std::string& text)
{
    // Line ends at the end are cut off first: "a\nb\n" becomes "a\nb", and the result is "b". For
    // a single line, and for an empty text, the search returns npos, and npos + 1 is 0, so the
    // text is taken from its start.
    const std::string trimmed = text.substr(0, text.find_last_not_of('\n') + 1);
    return trimmed.substr(trimmed.find_last_of('\n') + 1);
}

// One row of the table. The messageParts must all stand in the tool's one message line, while the
// absentParts must be nowhere in the error output. The argument "in.png" is a stand for the
// image's real path, which is not known until the test has its folder.
struct RefusalCase {
    std::string name;
    ImageMaker makeImage;  // writes nothing when there is to be no image
    std::vector<std::string> arguments;  // after "import ROM"
    std::size_t romSize;                 // 0: no ROM file
    int exitCode;
    std::vector<std::string> messageParts;
    std::vector<std::string> absentParts = {};
};

std::vector<RefusalCase> refusalCases()
{
    // The sizes and offsets in the messages fit together. A frame is 64 bytes, so frame 5 of
    // sprite 67 runs from 817088 to 817088 + 63 = 817151, and a ROM of 817100 bytes cuts it after
    // 12 of them. Where several pixels are foreign, (9, 10) is named ahead of (1, 20), as the rows
    // are read from the top.
    const ImageMaker whole = imageWith(16, 96);
    const ImageMaker single = imageWith(16, 16);
    return {
        {"one frame without --frame", single, {"0", "in.png"}, kFullRomSize, 1,
         {"in.png\" is 16x16 pixels; a whole sprite needs 16x96, or that enlarged 2 to 16 times (a single 16x16 frame needs --frame K)."}},
        {"whole sprite with --frame", whole, {"0", "in.png", "--frame", "3"}, kFullRomSize, 1,
         {"in.png\" is 16x96 pixels; --frame 3 needs a single frame of 16x16, or that enlarged 2 to 16 times."}},
        {"too wide", imageWith(17, 96), {"0", "in.png"}, kFullRomSize, 1,
         {"in.png\" is 17x96 pixels; a whole sprite needs 16x96, or that enlarged 2 to 16 times."}},
        {"one row short", imageWith(16, 95), {"0", "in.png"}, kFullRomSize, 1, {"is 16x95 pixels"}},
        {"one frame too high", imageWith(16, 17), {"0", "in.png", "--frame", "0"}, kFullRomSize, 1,
         {"is 16x17 pixels; --frame 0 needs a single frame of 16x16, or that enlarged 2 to 16 times."}},
        {"a colour of no rule", imageWith(16, 96, {{5, 40, argb(0x12, 0x34, 0x56)}}), {"7", "in.png"},
         kFullRomSize, 1,
         {"in.png\": pixel (5, 40) is #123456, which is neither a display colour (#FFFFFF, #FFC080, #FF0000, "
          "#000000) nor a grey (#FFFFFF, #AAAAAA, #555555, #000000)."}},
        {"the first offending pixel in reading order",
         imageWith(16, 96, {{1, 20, argb(0, 0, 255)}, {9, 10, argb(0, 255, 0)}, {0, 30, argb(1, 1, 1)}}),
         {"7", "in.png"}, kFullRomSize, 1, {"pixel (9, 10) is #00FF00"}, {"(1, 20)", "(0, 30)"}},
        {"nearly a grey, in the last pixel", imageWith(16, 96, {{15, 95, argb(0xAB, 0xAB, 0xAB)}}),
         {"7", "in.png"}, kFullRomSize, 1, {"pixel (15, 95) is #ABABAB"}},
        {"semi-transparent", imageWith(16, 16, {{2, 3, argb(0xFF, 0xFF, 0xFF, 128)}}),
         {"7", "in.png", "--frame", "1"}, kFullRomSize, 1,
         {"pixel (2, 3) is #FFFFFF with alpha 128 of 255; a pixel must be fully opaque or fully transparent."}},
        {"a palette of more than four entries, one of them foreign",
         [](const std::string& path) {
             std::vector<Argb> colours = displayColours();
             // The two added colours become entries 4 and 5. Entry 4 is a known grey; entry 5 fits
             // no rule, so the image is read by index, where 5 lies beyond 3.
             colours.insert(colours.end(), {argb(0xAA, 0xAA, 0xAA), argb(0x00, 0xFF, 0x00)});
             FixtureImage image = paletteImage(patternGrid(96), colours);
             image.setPixel(4, 7, 5);
             savePng(image, path);
         },
         {"7", "in.png"}, kFullRomSize, 1,
         {"pixel (4, 7) is palette entry 5 (#00FF00), which is neither a display colour",
          "an image with such a colour is read by palette index, and this pixel is palette entry 5 (#00FF00), beyond "
          "the colour indices 0 to 3."}},
        // A colour of no rule at a low entry is read by its index; the refusal
        // still names it first, the pixel to mend.
        {"a foreign colour at a low entry, a known one beyond 3",
         [](const std::string& path) {
             std::vector<Argb> colours = displayColours();
             // Entry 2 is made foreign while entry 4 is a known grey. The foreign colour makes the
             // image be read by index, and then the pixel with entry 4 is the one that cannot be
             // read, so the message names both.
             colours[2] = argb(0x12, 0x34, 0x56);
             colours.push_back(argb(0xAA, 0xAA, 0xAA));
             FixtureImage image = paletteImage(patternGrid(96), colours);
             image.setPixel(6, 40, 4);
             savePng(image, path);
         },
         {"7", "in.png"}, kFullRomSize, 1,
         {"pixel (2, 0) is palette entry 2 (#123456), which is neither a display colour",
          "; an image with such a colour is read by palette index, and pixel (6, 40) is palette entry 4 (#AAAAAA), "
          "beyond the colour indices 0 to 3."}},
        {"not a PNG", [](const std::string& path) { writeFile(path, {'h', 'e', 'l', 'l', 'o'}); },
         {"0", "in.png"}, kFullRomSize, 1, {"in.png\" is not a PNG image."}},
        {"another format under a PNG name",
         [](const std::string& path) { writeFile(path, bitmapFile(16, 96)); },
         {"0", "in.png"}, kFullRomSize, 1, {"in.png\" is not a PNG image."}},
        {"a PNG cut short",
         [](const std::string& path) {
             std::string full = path + ".full";
             savePng(colourImage(patternGrid(96), displayColours()), full);
             Bytes bytes = readFile(full);
             // Half of the file still begins with the PNG signature, so it is recognised as a PNG
             // and fails later, with another message than a file of some other format.
             bytes.resize(bytes.size() / 2);
             writeFile(path, bytes);
             std::filesystem::remove(full);
         },
         {"0", "in.png"}, kFullRomSize, 1, {"in.png\" is not a readable PNG image"}},
        {"no image", [](const std::string&) {}, {"0", "in.png"}, kFullRomSize, 1, {"in.png\" cannot be read"}},
        {"the last frame outside the file", whole, {"67", "in.png"}, 817100, 1,
         {"rom.gbc\" is too short for sprite 67 (67-Note(1)): frame 5 needs bytes 817088 to 817151, the file has "
          "817100 bytes. Nothing was written."}},
        {"the one frame asked for outside the file", single, {"67", "in.png", "--frame", "5"}, 817100, 1,
         {"frame 5 needs bytes 817088 to 817151, the file has 817100 bytes. Nothing was written."}},
        {"every frame outside the file", whole, {"3", "in.png"}, 4096, 1,
         {"too short for sprite 3 (3-Prof. Brenlow): frame 0 needs bytes 787776 to 787839, the file has 4096 bytes."}},
        {"no ROM", whole, {"0", "in.png"}, 0, 1, {"rom.gbc\" does not exist. Nothing was written."}},
        {"sprite out of range", whole, {"68", "in.png"}, kFullRomSize, 2, {"SPRITE must be a catalogue index"}},
        {"frame out of range", single, {"0", "in.png", "--frame", "6"}, kFullRomSize, 2,
         {"--frame must be a frame number from 0 to 5, not \"6\""}},
        {"frame not a number", single, {"0", "in.png", "--frame", "one"}, kFullRomSize, 2, {"not \"one\""}},
    };
}

TEST(ImportCommand, RefusalsSayWhyAndLeaveTheRomByteForByteUnchanged)
{
    for (const RefusalCase& c : refusalCases()) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const std::string romPath = dir.file("rom.gbc");
        // The size of 0 gives no bytes and no file is written, so the row "no ROM" meets a path
        // where nothing exists.
        const Bytes rom = patternBytes(c.romSize, 66);
        if (c.romSize > 0) {
            writeFile(romPath, rom);
        }
        // A fatal failure inside the image maker would only leave that function; the macro makes
        // it end this test as well.
        ASSERT_NO_FATAL_FAILURE(c.makeImage(dir.file("in.png")));

        std::vector<std::string> arguments = {"import", romPath};
        for (const std::string& argument : c.arguments) {
            arguments.push_back(argument == "in.png" ? dir.file("in.png") : argument);
        }
        const ToolRun run = runSprite(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, "");
        // libpng may say something of its own first; the tool's message is
        // the last line of an error, the first of wrong usage.
        const std::string message = c.exitCode == 1 ? lastLine(run.err) : run.err.substr(0, run.err.find('\n'));
        EXPECT_EQ(message.rfind("brimvale-sprite: ", 0), 0u) << run.err;
        if (c.exitCode == 1) {
            // Wrong usage, with exit code 2, is not held to these words; the ROM is still compared
            // below in both cases.
            EXPECT_NE(message.find("Nothing was written."), std::string::npos) << run.err;
        }
        for (const std::string& part : c.messageParts) {
            EXPECT_NE(message.find(part), std::string::npos) << run.err;
        }
        for (const std::string& part : c.absentParts) {
            EXPECT_EQ(run.err.find(part), std::string::npos) << run.err;
        }
        if (c.romSize > 0) {
            EXPECT_EQ(readFile(romPath), rom);
        } else {
            // A refused import must not create the ROM it did not find.
            EXPECT_FALSE(fileExists(romPath));
        }
    }
}

TEST(ImportCommand, ARomThatIsAFolderIsRefused)
{
    const TempDir dir;
    std::filesystem::create_directory(dir.file("rom.gbc"));
    // The image is a valid whole sprite, so the ROM path is the one thing to refuse.
    ASSERT_NO_FATAL_FAILURE(imageWith(16, 96)(dir.file("in.png")));

    const ToolRun run = runSprite({"import", dir.file("rom.gbc"), "0", dir.file("in.png")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("rom.gbc\" is not a regular file. Nothing was written."), std::string::npos) << run.err;
    // The folder must also stay empty, with no new or temporary file put into it.
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("rom.gbc")));
}

}  // namespace
}  // namespace clitest
