// Writes a Game Boy Color ROM image of our own that has a sprite at every
// catalogue offset, so that the editor can be tried and tested without any
// game's ROM. Every byte comes from this program.

#include "core/SpriteFrame.h"
#include "files/FileIo.h"
#include "files/ProgramStart.h"
#include "files/WholeFile.h"
#include "rom/Catalogue.h"
#include "rom/FrameMath.h"
#include "rom/RomHeader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

constexpr std::size_t kRomSize = 1024 * 1024;
constexpr std::uint8_t kUnusedByte = 0xFF;

constexpr std::string_view kTitleText = "BRIMVALE DEMO";

// nop; jp 0x0150
constexpr std::array<std::uint8_t, 4> kEntryCode = {0x00, 0xC3, 0x50, 0x01};
// di; halt; jr -3 (back to the halt)
constexpr std::array<std::uint8_t, 4> kProgramCode = {0xF3, 0x76, 0x18, 0xFD};

// Game Boy Color palettes for the demo's sprites, four colours each, as the
// console keeps them: two bytes a colour, little-endian, five bits each of
// red (bits 0-4), green (5-9) and blue (10-14). They lie at a fixed offset,
// which the README and the manual page use in their palette examples.
constexpr std::size_t kPaletteOffset = 0x1F2A0;
struct Colour15 {
    std::uint8_t red, green, blue;  // 0 to 31 each
};
using GbcPalette = std::array<Colour15, 4>;
// Colour 0 is the see-through background, 1 the skin, 2 and 3 the clothes,
// the hair and the outline.
constexpr std::array<GbcPalette, 4> kPalettes = {{
    {{{31, 31, 31}, {31, 24, 16}, {28, 6, 4}, {3, 3, 6}}},
    {{{31, 31, 31}, {30, 22, 14}, {6, 22, 8}, {2, 4, 12}}},
    {{{31, 31, 24}, {31, 24, 16}, {6, 12, 28}, {6, 3, 2}}},
    {{{28, 31, 31}, {29, 21, 13}, {18, 6, 22}, {0, 0, 0}}},
}};

constexpr int kSide = 16;
using Pixels = std::array<std::array<std::uint8_t, kSide>, kSide>;

enum class Facing { Down, Up, Side };

// What sets one catalogue entry's figure apart from the others.
struct Look {
    std::uint8_t hair;  // 2 or 3, so that it stands out against the face
    std::uint8_t body;
    int bodyHalfWidth;
    int hairStyle;  // 0 short, 1 long, 2 with a hat brim, 3 with a tail
};

// Mixed-radix reading of the index: 2 * 3 * 3 * 4 = 72 looks, so no two of
// the 68 entries look alike.
Look lookFor(int index)
{
    return Look{
        static_cast<std::uint8_t>(2 + index % 2),
        static_cast<std::uint8_t>(1 + (index / 2) % 3),
        2 + (index / 6) % 3,
        (index / 18) % 4,
    };
}

void fill(Pixels& pixels, int left, int top, int right, int bottom, std::uint8_t colour)
{
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            pixels.at(y).at(x) = colour;
        }
    }
}

// A small standing or walking figure: head rows 1-6, body rows 7-11, legs
// rows 12-15. Colour 0 is the see-through background.
Pixels drawFigure(const Look& look, Facing facing, bool stepping)
{
    constexpr std::uint8_t kSkin = 1;
    constexpr std::uint8_t kDark = 3;
    Pixels pixels{};

    fill(pixels, 5, 2, 10, 6, kSkin);
    fill(pixels, 5, 1, 10, 2, look.hair);
    if (look.hairStyle == 1) {
        fill(pixels, 4, 2, 4, 7, look.hair);
        fill(pixels, 11, 2, 11, 7, look.hair);
    } else if (look.hairStyle == 2) {
        fill(pixels, 3, 3, 12, 3, look.hair);
    } else if (look.hairStyle == 3) {
        fill(pixels, 11, 3, 12, 6, look.hair);
    }
    switch (facing) {
    case Facing::Down:
        pixels[4][6] = kDark;
        pixels[4][9] = kDark;
        break;
    case Facing::Up:
        fill(pixels, 5, 3, 10, 6, look.hair);
        break;
    case Facing::Side:
        fill(pixels, 5, 3, 6, 5, look.hair);
        pixels[4][9] = kDark;
        pixels[5][11] = kSkin;
        break;
    }

    fill(pixels, 8 - look.bodyHalfWidth, 7, 7 + look.bodyHalfWidth, 11, look.body);
    if (facing == Facing::Side) {
        // The near arm lies on the body, so it needs a colour of its own.
        const std::uint8_t arm = look.body == kSkin ? 2 : kSkin;
        fill(pixels, stepping ? 9 : 7, 8, stepping ? 10 : 8, 10, arm);
    } else {
        fill(pixels, 7 - look.bodyHalfWidth, 8, 7 - look.bodyHalfWidth, 10, kSkin);
        fill(pixels, 8 + look.bodyHalfWidth, 8, 8 + look.bodyHalfWidth, 10, kSkin);
    }

    if (facing == Facing::Side) {
        fill(pixels, stepping ? 5 : 6, 12, stepping ? 6 : 7, 15, kDark);
        fill(pixels, stepping ? 9 : 8, 12, stepping ? 10 : 9, stepping ? 14 : 15, kDark);
    } else {
        fill(pixels, 6, 12, 7, stepping ? 13 : 15, kDark);
        fill(pixels, 8, 12, 9, 15, kDark);
    }
    return pixels;
}

// Frames 0-2 stand facing down, up and sideways; frames 3-5 take a step in
// the same three directions.
Pixels drawFrame(int index, int frame)
{
    constexpr std::array<Facing, 3> kFacings = {Facing::Down, Facing::Up, Facing::Side};
    return drawFigure(lookFor(index), kFacings[frame % 3], frame >= 3);
}

modCore::SpriteFrame encode(const Pixels& pixels)
{
    modCore::SpriteFrame frame;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            frame.setPixel(x, y, pixels[y][x]);
        }
    }
    return frame;
}

void writeHeader(std::vector<std::uint8_t>& rom)
{
    namespace h = rom::header;
    std::copy(kEntryCode.begin(), kEntryCode.end(), rom.begin() + h::kEntryPoint);
    std::fill(rom.begin() + h::kEntryPoint + kEntryCode.size(), rom.begin() + h::kTitleEnd, 0x00);
    std::copy(kTitleText.begin(), kTitleText.end(), rom.begin() + h::kTitle);
    rom[h::kColourFlag] = 0x80;
    rom[h::kNewLicensee] = '0';
    rom[h::kNewLicensee + 1] = '0';
    rom[h::kSgbFlag] = 0x00;
    rom[h::kCartridgeType] = 0x19;
    rom[h::kRomSizeCode] = 0x05;
    rom[h::kRamSizeCode] = 0x00;
    rom[h::kDestination] = 0x01;
    rom[h::kOldLicensee] = 0x33;
    rom[h::kVersion] = 0x00;
    std::copy(kProgramCode.begin(), kProgramCode.end(), rom.begin() + h::kEnd);
}

void writeSprites(std::vector<std::uint8_t>& rom)
{
    for (const rom::CatalogueEntry& entry : rom::catalogue()) {
        for (int frame = 0; frame < rom::kFramesPerSprite; ++frame) {
            const auto bytes = encode(drawFrame(entry.index, frame)).toBytes();
            std::copy(bytes.begin(), bytes.end(), rom.begin() + rom::frameOffset(entry.baseOffset, frame));
        }
    }
}

void writePalettes(std::vector<std::uint8_t>& rom)
{
    std::size_t at = kPaletteOffset;
    for (const GbcPalette& palette : kPalettes) {
        for (const Colour15& colour : palette) {
            const unsigned word = colour.red | colour.green << 5 | colour.blue << 10;
            rom[at++] = static_cast<std::uint8_t>(word & 0xFF);
            rom[at++] = static_cast<std::uint8_t>(word >> 8);
        }
    }
}

std::vector<std::uint8_t> buildRom()
{
    std::vector<std::uint8_t> rom(kRomSize, kUnusedByte);
    writeHeader(rom);
    writePalettes(rom);
    writeSprites(rom);
    rom::header::setChecksums(rom);
    return rom;
}

void printUsage(std::FILE* stream)
{
    std::fprintf(stream,
                 "Usage: brimvale-make-demo-rom OUT.gbc\n"
                 "       brimvale-make-demo-rom --help | --version\n"
                 "Writes a 1 MiB Game Boy Color ROM image with a drawn sprite of six frames\n"
                 "at every offset of the editor's sprite catalogue, and %zu Game Boy Color\n"
                 "palettes of four colours each from byte 0x%zX.\n",
                 kPalettes.size(), kPaletteOffset);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = files::startProgram(argc, argv);
    const std::size_t count = arguments.size();
    if (count == 2 && (arguments[1] == "--help" || arguments[1] == "-h")) {
        printUsage(stdout);
        return 0;
    }
    if (count == 2 && arguments[1] == "--version") {
        std::fputs("brimvale-make-demo-rom " BRIMVALE_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : kExitError;
    }
    // Any other option is a mistake, not the name of the file to make.
    if (count != 2 || arguments[1].empty() || arguments[1][0] == '-') {
        printUsage(stderr);
        return kExitUsage;
    }

    const std::string& outName = arguments[1];
    const std::filesystem::path out = files::pathOf(outName);
    std::error_code error;
    if (out.has_parent_path()) {
        std::filesystem::create_directories(out.parent_path(), error);
    }
    if (error) {
        std::fprintf(stderr, "brimvale-make-demo-rom: cannot make the folder of \"%s\": %s\n", outName.c_str(),
                     error.message().c_str());
        return kExitError;
    }
    const files::FileResult result = files::replaceFile(outName, buildRom(), files::AtLink::Refuse);
    if (!result) {
        std::fprintf(stderr, "brimvale-make-demo-rom: %s\n", files::describe(result).c_str());
        return kExitError;
    }
    return 0;
}
