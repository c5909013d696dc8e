// Writes a Game Boy Color ROM image of our own that has a sprite at every
// catalogue offset, so that the editor can be tried and tested without any
// game's ROM. Every byte comes from this program.

#include "Catalogue.h"
#include "FrameMath.h"
#include "SpriteFrame.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kRomSize = 1024 * 1024;
constexpr std::uint8_t kUnusedByte = 0xFF;

constexpr std::size_t kEntryPoint = 0x100;
constexpr std::size_t kTitle = 0x134;
constexpr std::size_t kTitleEnd = 0x143;  // the title area is zero padded up to here
constexpr std::size_t kCgbFlag = 0x143;
constexpr std::size_t kNewLicensee = 0x144;
constexpr std::size_t kSgbFlag = 0x146;
constexpr std::size_t kCartridgeType = 0x147;
constexpr std::size_t kRomSizeCode = 0x148;
constexpr std::size_t kRamSizeCode = 0x149;
constexpr std::size_t kDestination = 0x14A;
constexpr std::size_t kOldLicensee = 0x14B;
constexpr std::size_t kVersion = 0x14C;
constexpr std::size_t kHeaderChecksum = 0x14D;
constexpr std::size_t kGlobalChecksum = 0x14E;
constexpr std::size_t kProgram = 0x150;

constexpr std::string_view kTitleText = "BRIMVALE DEMO";

// nop; jp 0x0150
constexpr std::array<std::uint8_t, 4> kEntryCode = {0x00, 0xC3, 0x50, 0x01};
// di; halt; jr -3 (back to the halt)
constexpr std::array<std::uint8_t, 4> kProgramCode = {0xF3, 0x76, 0x18, 0xFD};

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
    std::copy(kEntryCode.begin(), kEntryCode.end(), rom.begin() + kEntryPoint);
    std::fill(rom.begin() + kEntryPoint + kEntryCode.size(), rom.begin() + kTitle, 0x00);
    std::fill(rom.begin() + kTitle, rom.begin() + kTitleEnd, 0x00);
    std::copy(kTitleText.begin(), kTitleText.end(), rom.begin() + kTitle);
    rom[kCgbFlag] = 0x80;
    rom[kNewLicensee] = '0';
    rom[kNewLicensee + 1] = '0';
    rom[kSgbFlag] = 0x00;
    rom[kCartridgeType] = 0x19;
    rom[kRomSizeCode] = 0x05;
    rom[kRamSizeCode] = 0x00;
    rom[kDestination] = 0x01;
    rom[kOldLicensee] = 0x33;
    rom[kVersion] = 0x00;

    std::uint8_t headerSum = 0;
    for (std::size_t i = kTitle; i < kHeaderChecksum; ++i) {
        headerSum = static_cast<std::uint8_t>(headerSum - rom[i] - 1);
    }
    rom[kHeaderChecksum] = headerSum;

    std::copy(kProgramCode.begin(), kProgramCode.end(), rom.begin() + kProgram);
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

// Sum of every byte but the checksum's own two, stored high byte first.
void writeGlobalChecksum(std::vector<std::uint8_t>& rom)
{
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < rom.size(); ++i) {
        if (i != kGlobalChecksum && i != kGlobalChecksum + 1) {
            sum = static_cast<std::uint16_t>(sum + rom[i]);
        }
    }
    rom[kGlobalChecksum] = static_cast<std::uint8_t>(sum >> 8);
    rom[kGlobalChecksum + 1] = static_cast<std::uint8_t>(sum & 0xFF);
}

std::vector<std::uint8_t> buildRom()
{
    std::vector<std::uint8_t> rom(kRomSize, kUnusedByte);
    writeHeader(rom);
    writeSprites(rom);
    writeGlobalChecksum(rom);
    return rom;
}

// Empty on success, else why the file could not be written.
std::string writeAll(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::system_category().message(errno);
        }
        if (put == 0) {
            return "no more bytes were accepted";
        }
        done += static_cast<std::size_t>(put);
    }
    return {};
}

// Writes beside the target and renames over it, so that OUT is either the
// old file or the whole new image, never a part of one. Empty on success,
// else why OUT could not be written.
std::string writeAtomically(const std::filesystem::path& out, const std::vector<std::uint8_t>& bytes)
{
    std::error_code error;
    if (out.has_parent_path()) {
        std::filesystem::create_directories(out.parent_path(), error);
        if (error) {
            return "cannot create its folder: " + error.message();
        }
    }

    const std::string temporary = out.string() + ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return "cannot create the temporary file \"" + temporary + "\": " + std::system_category().message(errno);
    }

    std::string problem = writeAll(fd, bytes);
    if (problem.empty() && ::fsync(fd) != 0) {
        problem = std::system_category().message(errno);
    }
    if (::close(fd) != 0 && problem.empty()) {
        problem = std::system_category().message(errno);
    }
    if (problem.empty() && ::rename(temporary.c_str(), out.c_str()) != 0) {
        problem = std::system_category().message(errno);
    }
    if (!problem.empty()) {
        ::unlink(temporary.c_str());
    }
    return problem;
}

void printUsage(std::FILE* stream)
{
    std::fputs("Usage: brimvale-make-demo-rom OUT.gbc\n"
               "Writes a 1 MiB Game Boy Color ROM image with a drawn sprite of six frames\n"
               "at every offset of the editor's sprite catalogue.\n",
               stream);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        printUsage(stdout);
        return 0;
    }
    if (argc != 2 || std::string_view(argv[1]).empty()) {
        printUsage(stderr);
        return 1;
    }

    const std::string problem = writeAtomically(argv[1], buildRom());
    if (!problem.empty()) {
        std::fprintf(stderr, "brimvale-make-demo-rom: cannot write \"%s\": %s\n", argv[1], problem.c_str());
        return 1;
    }
    return 0;
}
