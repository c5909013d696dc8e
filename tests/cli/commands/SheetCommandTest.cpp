/*
 * Runs the tool's sheet command on a demo ROM and checks the sheet image against the listing
 * printed with it. The listing is parsed for each strip's place, and the pixels found there are
 * compared with a separate export of that sprite, so a wrong listing and a wrong image both fail.
 * Other tests pin the text listing, the use of standard output, the choice of divider colour and
 * the refusal to overwrite the ROM.
 */
#include "tests/cli/CliTestSupport.h"
#include "tests/cli/commands/DemoRom.h"
#include "tests/cli/JsonCheck.h"

#include "rom/Catalogue.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace clitest {
namespace {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One line of the listing: area is the whole strip, and frames are the rectangles inside it in the
// order listed, both in sheet pixels with the enlargement included.
struct ListedSprite {
    int index = 0;
    Rect area;
    std::vector<Rect> frames;
};

// The sprites of the --json listing, one a line, read with patterns of our own.
std::vector<ListedSprite> listedSprites(const std::string& json)
{
    // The whole line has to match, so lines of the JSON that describe no sprite are passed over.
    // Group 1 is the index and group 2 the text holding the rectangles.
    const std::regex spriteLine(R"(^  \{"index": (\d+), "label": "[^"]*", (.*)$)");
    const std::regex rect(R"("x": (\d+), "y": (\d+), "width": (\d+), "height": (\d+))");
    std::vector<ListedSprite> sprites;
    std::istringstream in(json);
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, spriteLine)) {
            continue;
        }
        ListedSprite sprite;
        sprite.index = std::stoi(match[1]);
        const std::string rest = match[2];
        std::vector<Rect> rects;
        for (auto it = std::sregex_iterator(rest.begin(), rest.end(), rect); it != std::sregex_iterator(); ++it) {
            rects.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])});
        }
        // The first rectangle is the strip's and the others are its frames. A line without
        // rectangles keeps an empty frame list, which the caller's check for six frames then
        // catches.
        if (!rects.empty()) {
            sprite.area = rects.front();
            sprite.frames.assign(rects.begin() + 1, rects.end());
        }
        sprites.push_back(sprite);
    }
    return sprites;
}

// The pixels of the sheet at each sprite's listed place are that sprite's
// frames as export writes them, enlarged; the dividers are a sixth colour.
TEST(SheetCommand, EachSpritesFramesStandWhereTheListingSays)
{
    const TempDir dir;
    const std::string romPath = demoRom(dir);
    struct Case {
        std::string scale;
        std::string columns;
    };
    for (const Case& c : {Case{"1", "4"}, Case{"3", "7"}}) {
        SCOPED_TRACE("scale " + c.scale + ", columns " + c.columns);
        const int scale = std::stoi(c.scale);
        const std::string sheet = dir.file("sheet.png");
        const ToolRun run = runSprite({"sheet", romPath, sheet, "--scale", c.scale, "--columns", c.columns, "--json"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(jsonProblem(dir, run.out), "");
        const IndexGrid grid = readIndices(sheet);
        const int columns = std::stoi(c.columns);
        // A strip is six frames of 16 pixels, and the dividers between strips are as wide as the
        // scale. Four columns at scale 1 give 384 + 3 = 387, seven at scale 3 give 2016 + 18 =
        // 2034.
        EXPECT_EQ(grid.width, columns * 96 * scale + (columns - 1) * scale);
        EXPECT_NE(run.out.find("\"columns\": " + c.columns + ","), std::string::npos) << run.out;
        const std::vector<ListedSprite> sprites = listedSprites(run.out);
        ASSERT_EQ(sprites.size(), rom::catalogue().size());

        for (std::size_t s = 0; s < sprites.size(); ++s) {
            const ListedSprite& sprite = sprites[s];
            // The position in the listing is passed to export below, so it has to equal the
            // sprite's index.
            ASSERT_EQ(sprite.index, static_cast<int>(s));
            ASSERT_EQ(sprite.frames.size(), 6u);
            const std::string exported = dir.file("sprite.png");
            ASSERT_EQ(runSprite({"export", romPath, std::to_string(s), exported}).exitCode, 0);
            const IndexGrid frames = readIndices(exported);
            for (int f = 0; f < 6; ++f) {
                const Rect& at = sprite.frames[static_cast<std::size_t>(f)];
                ASSERT_EQ(at.width, 16 * scale);
                ASSERT_EQ(at.height, 16 * scale);
                for (int y = 0; y < at.height; ++y) {
                    for (int x = 0; x < at.width; ++x) {
                        // The sheet sets frames side by side while export stacks them. At scale 3,
                        // pixel (47, 47) of frame 5 is compared with column 15, row 5 * 16 + 15 =
                        // 95, the last of the export.
                        ASSERT_EQ(grid.at(at.x + x, at.y + y), frames.at(x / scale, f * 16 + y / scale))
                            << "sprite " << s << " frame " << f << " pixel " << x << "," << y;
                    }
                }
            }
            // A divider stands right of every strip but the last of a row, and below every strip but the last row's.
            if (sprite.area.x + sprite.area.width < grid.width) {
                EXPECT_EQ(grid.at(sprite.area.x + sprite.area.width, sprite.area.y), 4) << "sprite " << s;
            }
            if (sprite.area.y + sprite.area.height < grid.height) {
                EXPECT_EQ(grid.at(sprite.area.x, sprite.area.y + sprite.area.height), 4) << "sprite " << s;
            }
        }
    }
}

// The numbers follow from the layout: 68 sprites, 4 a row, make 17 rows, and 17 * 16 + 16 dividers
// is 288. Sprite 1 starts at 96 + 1 = 97 and the second row at 16 + 1 = 17. The line breaks in the
// patterns pin whole lines.
TEST(SheetCommand, TheTextListingNamesEachSpritesPlaceAndTheSheetMayGoToStandardOutput)
{
    const TempDir dir;
    const std::string romPath = demoRom(dir);
    const ToolRun file = runSprite({"sheet", romPath, dir.file("sheet.png")});
    ASSERT_EQ(file.exitCode, 0) << file.err;
    EXPECT_NE(file.out.find("Sheet of 387x288 pixels: 68 sprites, 4 a row, scale 1, divider #5A6988.\n"),
              std::string::npos)
        << file.out;
    EXPECT_NE(file.out.find("\n1-Hero Bicycle: 96x16 at 97,0; frames at x 97 113 129 145 161 177\n"), std::string::npos)
        << file.out;
    EXPECT_NE(file.out.find("\n4-Jorrin: 96x16 at 0,17; frames at x 0 16 32 48 64 80\n"), std::string::npos)
        << file.out;

    // On standard output the sheet is the same bytes, and the listing goes to standard error.
    const std::string streamed = dir.file("streamed.png");
    const ToolRun stream = runSprite({"sheet", romPath, "-"}, streamed);
    ASSERT_EQ(stream.exitCode, 0) << stream.err;
    EXPECT_EQ(readFile(streamed), readFile(dir.file("sheet.png")));
    // Standard output carries the image here, so a listing mixed into it would spoil the PNG. The
    // two texts can be equal because the listing does not name the output file.
    EXPECT_EQ(stream.err, file.out);
}

// A palette that holds the usual divider colour gets another, so that no
// divider reads as part of a sprite.
TEST(SheetCommand, TheDividerIsAColourNoFrameIsDrawnIn)
{
    const TempDir dir;
    const std::string romPath = demoRom(dir);
    // The first colour is the divider the default listing reports. The replacement must be
    // #00FFFF, which is none of the four given.
    const ToolRun run = runSprite({"sheet", romPath, dir.file("sheet.png"), "--palette", "#5A6988,#FF00FF,#000000,#FFFFFF"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("divider #00FFFF."), std::string::npos) << run.out;
}

TEST(SheetCommand, TheRomItselfIsNeverReplaced)
{
    const TempDir dir;
    const std::string romPath = demoRom(dir);
    const Bytes before = readFile(romPath);
    // The same path is given as ROM and as output. The arguments are well formed, so the refusal
    // is a failed run with status 1, and the bytes are compared as well as the message.
    const ToolRun run = runSprite({"sheet", romPath, romPath});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("is the ROM itself; the sheet must go to another file. The ROM was left as it was."),
              std::string::npos)
        << run.err;
    EXPECT_EQ(readFile(romPath), before);
}

}  // namespace
}  // namespace clitest
