/*
 * Draws every catalogue sprite into one sheet image and lists where each one lies. The run goes in
 * stages: check the paths, read the ROM, settle the palette, plan the layout, unpack the frames,
 * write the image, then print the listing. The layout ties the two outputs together, since the
 * picture is composed from it and both listing forms take their positions from it. The checks on
 * paths, ROM and palette all come before the image is written, so a refusal there leaves the
 * output path untouched.
 */
#include "cli/Command.h"

#include "cli/JsonText.h"
#include "cli/NumberOption.h"
#include "cli/PaletteOption.h"
#include "cli/SameFile.h"
#include "cli/ScaleOption.h"
#include "core/Quoted.h"
#include "exchange/FrameImage.h"
#include "exchange/ImageFile.h"
#include "exchange/ImageSprites.h"
#include "exchange/PaletteSource.h"
#include "exchange/ScaledImages.h"
#include "formats/image/Sheet.h"
#include "rom/Catalogue.h"
#include "rom/FrameMath.h"
#include "rom/RomImage.h"

#include <algorithm>
#include <iostream>
#include <numeric>
#include <sstream>
#include <vector>

namespace cli::commands {

namespace {

// The catalogue's size as an int, the type that the number checks and the layout call work in. It
// is also the upper limit of --columns, as a row can't hold more strips than there are sprites.
int spriteCount()
{
    return static_cast<int>(rom::catalogue().size());
}

// An empty text means the value is accepted; otherwise the text is the message for the user. The
// range must stay the same as in runSheet, which parses the value a second time.
std::string columnsCheck(std::string_view value)
{
    return wholeNumber(value, 1, spriteCount()) ? std::string() : numberProblem("--columns", value, 1, spriteCount());
}

constexpr Option kColumnsOption = {"--columns", "C", OptionKind::Text, columnsCheck};
constexpr Option kJsonOption = {"--json", "", OptionKind::Flag};

// The divider is a colour none of the frames is drawn in, so that it never
// reads as part of a sprite: the first of these that the palette lacks.
constexpr std::array<formats::Argb, 5> kDividerChoices = {0xFF5A6988, 0xFFFF00FF, 0xFF00FFFF, 0xFF00FF00, 0xFF0000FF};

// Takes the first choice that is absent from the given colours. With 0xFF5A6988 in the palette the
// search moves on and returns 0xFFFF00FF, if that is absent too. Whole values are compared, alpha
// included, so the same red, green and blue with another alpha doesn't count as a match.
formats::Argb dividerFor(const std::vector<formats::Argb>& frameColours)
{
    for (const formats::Argb choice : kDividerChoices) {
        if (std::find(frameColours.begin(), frameColours.end(), choice) == frameColours.end()) {
            return choice;
        }
    }
    return kDividerChoices.front();  // five choices, four colours: never reached
}

std::string sheetDetails()
{
    // The limit and the default are put in from the catalogue and the layout's own constant, so
    // the help stays true when either changes.
    return "Writes one PNG image of the whole catalogue: each sprite's six frames side\n"
           "by side as a strip, frame 0 on the left, the strips in catalogue order,\n"
           "C a row (--columns C, 1 to " + std::to_string(spriteCount()) + ", " +
           std::to_string(formats::image::kDefaultSheetColumns) +
           " without it), left to right and then top to bottom,\n"
           "with a one-pixel divider between strips in a colour of its own, one that\n"
           "no frame is drawn in (#5A6988, or another when the palette holds it).\n"
           "Prints where each sprite lies in the sheet, one line a sprite: its index\n"
           "and label, its strip's size and top-left corner, and the left edge of each\n"
           "frame; with --json the same as one JSON object.\n" +
           scaleHelp() + "The dividers are enlarged with the frames.\n" + paletteHelp() +
           "The ROM is only read. OUT.png is replaced as a whole or not at all, as\n"
           "export replaces its image, and a symbolic link as OUT.png is refused,\n"
           "dangling or not; \"-\" writes the sheet to standard output, and the\n"
           "listing then goes to standard error.\n";
}

std::string listingText(const formats::image::SheetLayout& layout, formats::Argb divider)
{
    std::ostringstream text;
    text << "Sheet of " << layout.width << "x" << layout.height << " pixels: " << layout.sprites.size()
         << " sprites, " << layout.columns << " a row, scale " << layout.scale << ", divider " << exchange::hexColour(divider)
         << ".\n";
    for (const formats::image::SheetSprite& sprite : layout.sprites) {
        // The layout holds only the sprite's number, which serves as the index into the catalogue
        // for its label; it must therefore be at least 0 and below the catalogue's size.
        text << rom::catalogue()[static_cast<std::size_t>(sprite.sprite)].label << ": " << sprite.area.width << "x"
             << sprite.area.height << " at " << sprite.area.x << "," << sprite.area.y << "; frames at x";
        for (const formats::image::SheetRect& frame : sprite.frames) {
            text << ' ' << frame.x;
        }
        text << "\n";
    }
    return text.str();
}

// Gives the four members without braces, so that listingJson can set a strip's rectangle beside
// "index" and "label" in one object and still wrap a frame's rectangle as an object of its own.
std::string rectJson(const formats::image::SheetRect& rect)
{
    return "\"x\": " + std::to_string(rect.x) + ", \"y\": " + std::to_string(rect.y) +
           ", \"width\": " + std::to_string(rect.width) + ", \"height\": " + std::to_string(rect.height);
}

std::string listingJson(const formats::image::SheetLayout& layout, formats::Argb divider)
{
    std::string json = "{\"width\": " + std::to_string(layout.width) + ", \"height\": " + std::to_string(layout.height) +
                       ", \"scale\": " + std::to_string(layout.scale) + ", \"columns\": " +
                       std::to_string(layout.columns) + ", \"rows\": " + std::to_string(layout.rows) +
                       ", \"divider\": " + jsonString(exchange::hexColour(divider)) + ", \"sprites\": [";
    for (std::size_t s = 0; s < layout.sprites.size(); ++s) {
        const formats::image::SheetSprite& sprite = layout.sprites[s];
        const rom::CatalogueEntry& entry = rom::catalogue()[static_cast<std::size_t>(sprite.sprite)];
        // The comma goes in front of every entry but the first, because JSON allows none after the
        // last. The labels pass through jsonString, which also adds their quotation marks.
        json += std::string(s == 0 ? "" : ",") + "\n  {\"index\": " + std::to_string(entry.index) +
                ", \"label\": " + jsonString(entry.label) + ", " + rectJson(sprite.area) + ", \"frames\": [";
        for (std::size_t f = 0; f < sprite.frames.size(); ++f) {
            json += std::string(f == 0 ? "" : ", ") + "{" + rectJson(sprite.frames[f]) + "}";
        }
        json += "]}";
    }
    return json + "\n]}\n";
}

Outcome runSheet(const Invocation& invocation, std::ostream& out)
{
    const std::string& romPath = invocation.operand("ROM");
    const std::string& outPath = invocation.operand("OUT.png");
    // Decides three things below: whether the output is compared with the ROM, which stream gets
    // the listing, and whether a closing message is given.
    const bool toStream = outPath == exchange::kStandardStream;
    if (std::string problem = linkAsOutput(outPath); !problem.empty()) {
        return failed(std::move(problem));
    }
    // Replacing the output would destroy the ROM if both paths led to one file, so this is settled
    // before anything is read or written. Standard output is no path to compare.
    if (!toStream && sameFile(romPath, outPath)) {
        return failed(modCore::quoted(outPath) +
                      " is the ROM itself; the sheet must go to another file. The ROM was left as it was.");
    }
    files::Bytes image;
    if (const files::FileResult read = rom::readRomImage(romPath, image); !read) {
        return failed(files::describe(read) + " No sheet was written.");
    }
    const ColourRuleChoice colours = colourRuleOf(invocation, romPath, PaletteUse::Writing);
    if (!colours.problem.empty()) {
        return failed(colours.problem + " No sheet was written.");
    }
    // Every catalogue index in rising order, 0 to count - 1. The frames are gathered in this order
    // too, so it has to match the order in which the layout places its strips.
    std::vector<int> sprites(rom::catalogue().size());
    std::iota(sprites.begin(), sprites.end(), 0);
    // The whole catalogue is checked against the image before any frame is unpacked; one sprite
    // that doesn't fit stops the sheet, and no partial one is written.
    if (std::string problem = exchange::spritesOutside(romPath, image, sprites); !problem.empty()) {
        return failed(problem + " No sheet was written.");
    }

    formats::image::SheetOptions options;
    options.scale = scaleOf(invocation);
    // Without --columns the options keep the default they were created with.
    if (const std::optional<std::string> columns = invocation.value(kColumnsOption.name)) {
        options.columns = static_cast<int>(wholeNumber(*columns, 1, spriteCount()).value_or(formats::image::kDefaultSheetColumns));
    }
    const formats::image::SheetLayout layout = formats::image::sheetLayout(spriteCount(), rom::kFramesPerSprite, options);

    // One flat list, sprite after sprite and frame after frame within each. With six frames a
    // sprite, frame 3 of sprite 2 is entry 2 * 6 + 3 = 15.
    std::vector<formats::image::FrameIndices> frames;
    for (const int sprite : sprites) {
        for (const modCore::SpriteFrame& frame : exchange::spriteFramesOf(image, sprite)) {
            formats::image::FrameIndices indices{};
            for (int y = 0; y < formats::image::kSheetFrameSide; ++y) {
                const std::array<int, 16> row = frame.row(y);
                // Rows are laid end to end, top row first. Each has 16 values, so with a side of
                // 16 row 3 fills entries 48 to 63; the side and the row length must agree.
                std::copy(row.begin(), row.end(), indices.begin() + y * formats::image::kSheetFrameSide);
            }
            frames.push_back(indices);
        }
    }
    const std::vector<formats::Argb> table = colours.rule.colourTable();
    formats::image::SheetColours sheetColours;
    // The table must hold at least as many colours as the sheet has frame colours, since copy_n
    // doesn't check its length. The divider is then chosen against the whole table.
    std::copy_n(table.begin(), sheetColours.frames.size(), sheetColours.frames.begin());
    sheetColours.divider = dividerFor(table);
    // The sheet is one picture, whatever its format.
    if (std::string problem = exchange::writeImageFile(outPath, formats::image::composeSheet(layout, frames, sheetColours),
                                                       formats::image::FrameDetails{});
        !problem.empty()) {
        return failed(std::move(problem));
    }

    // Made from the layout and divider that were just drawn, and only after the write succeeded,
    // so a listing never describes a sheet that failed to be written.
    const std::string listing =
        invocation.has(kJsonOption.name) ? listingJson(layout, sheetColours.divider) : listingText(layout, sheetColours.divider);
    // With the sheet on standard output, the listing must not mix with its bytes.
    (toStream ? std::cerr : out) << listing;
    return succeeded(toStream ? std::string() : "The sheet was written to " + modCore::quoted(outPath) + ".");
}

}  // namespace

// A const object at namespace scope is private to its source file by default; this declaration
// gives it external linkage so that other files can refer to it.
extern const Command kSheetCommand;
// The operand names are also the keys that runSheet looks up, so a name changed here must be
// changed there as well.
const Command kSheetCommand = {
    .name = "sheet",
    .operands = {{"ROM"}, {"OUT.png"}},
    .options = {kScaleOption, kPaletteOption, kColumnsOption, kJsonOption},
    .summary = "write one PNG image of every sprite, with where each lies",
    .details = sheetDetails,
    .run = runSheet,
};

}  // namespace cli::commands
