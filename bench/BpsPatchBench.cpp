// Makes BPS patches of four edits of the demo ROM and prints each patch's
// size beside the reference patcher's size for the same edit, the median
// time of making it, and the floor of that time: the CRC-32s of source and
// target, which every patch maker has to compute. Each patch is applied
// back and must give the edited ROM, or the run fails.
//
//   brimvale-bench-bps DEMO_ROM [REPEATS]

#include "files/WholeFile.h"
#include "formats/patch/BpsEncoder.h"
#include "formats/patch/BpsPatch.h"
#include "formats/patch/Crc32.h"
#include "rom/Catalogue.h"
#include "rom/RomHeader.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kSpriteBytes = 384;

struct Edit {
    const char* name;
    std::size_t reference;  // bytes of the reference patcher's delta patch of the same edit
    std::size_t sizeFloor;  // 0: none that means much
    Bytes target;
};

void randomBytes(std::mt19937& random, std::uint8_t* at, std::size_t count)
{
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t i = 0; i < count; ++i) at[i] = static_cast<std::uint8_t>(byte(random));
}

std::size_t baseOf(int sprite)
{
    return static_cast<std::size_t>(rom::catalogue()[static_cast<std::size_t>(sprite)].baseOffset);
}

// The patch's fixed part (the magic, its three numbers at a byte each and
// the three CRC-32s), under which no patch can go.
constexpr std::size_t kFixed = 4 + 3 + 12;

// Where the floor's CRC-32s go, so that the compiler keeps them.
volatile std::uint32_t crcSink = 0;

std::vector<Edit> editsOf(const Bytes& rom)
{
    std::mt19937 random(2024);
    std::vector<Edit> edits;

    Bytes repainted = rom;
    randomBytes(random, repainted.data() + baseOf(20), kSpriteBytes);
    rom::header::setChecksums(repainted);
    // The random bytes must be held whole, and so must the two bytes of the
    // global checksum that they change.
    edits.push_back({"one sprite repainted at random, checksums fixed", 422, kFixed + kSpriteBytes + 2, repainted});

    Bytes copied = rom;
    std::copy_n(rom.begin() + static_cast<std::ptrdiff_t>(baseOf(5)), kSpriteBytes,
                copied.begin() + static_cast<std::ptrdiff_t>(baseOf(9)));
    edits.push_back({"sprite 5 copied over sprite 9", 35, 0, copied});

    Bytes edited = rom;
    std::uniform_int_distribution<std::size_t> place(0, rom.size() - 40);
    for (int edit = 0; edit < 60; ++edit) randomBytes(random, edited.data() + place(random), 40);
    edited.resize(rom.size() + 70000);
    randomBytes(random, edited.data() + rom.size(), 70000);
    edits.push_back({"sixty 40-byte random edits, 70,000 random bytes appended", 72893, kFixed + 70000, edited});

    Bytes cut(rom.begin(), rom.end() - 100000);
    edits.push_back({"the last 100,000 bytes cut off", 27, 0, cut});
    return edits;
}

template <typename Work>
double medianMilliseconds(int repeats, Work work)
{
    std::vector<double> times;
    for (int run = 0; run < repeats; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: brimvale-bench-bps DEMO_ROM [REPEATS]\n");
        return 2;
    }
    const int repeats = argc == 3 ? std::atoi(argv[2]) : 21;
    if (repeats < 1) {
        std::fprintf(stderr, "brimvale-bench-bps: REPEATS must be a whole number above 0, not \"%s\"\n", argv[2]);
        return 2;
    }
    files::Bytes whole;
    const files::FileResult read =
        files::readWholeFile(argv[1], formats::patch::bps::kMostSize, whole, [](std::span<const std::uint8_t>) { return true; });
    if (!read) {
        std::fprintf(stderr, "brimvale-bench-bps: %s\n", files::describe(read).c_str());
        return 1;
    }
    const Bytes rom(whole.begin(), whole.end());

    std::printf("%-58s %9s %9s %9s %9s %10s\n", "edit of the demo ROM", "patch", "reference", "floor", "make ms",
                "floor ms");
    bool failed = false;
    for (const Edit& edit : editsOf(rom)) {
        formats::patch::bps::Made made;
        const double ms = medianMilliseconds(repeats, [&] { made = formats::patch::bps::makePatch(rom, edit.target); });
        const double floorMs = medianMilliseconds(repeats, [&] {
            crcSink = formats::patch::crc32(rom) ^ formats::patch::crc32(edit.target);
        });
        const formats::patch::bps::Applied applied = formats::patch::bps::applyPatch(rom, made.patch);
        const bool same = applied.ok() && applied.target == edit.target;
        failed = failed || !same || static_cast<bool>(made.refusal);
        const std::string floorText = edit.sizeFloor ? std::to_string(edit.sizeFloor) : "-";
        std::printf("%-58s %9zu %9zu %9s %9.2f %10.2f%s\n", edit.name, made.patch.size(), edit.reference,
                    floorText.c_str(), ms, floorMs, same ? "" : "  APPLIED PATCH DIFFERS");
        std::printf("%-58s %9s actions: %zu source read, %zu target read, %zu source copy, %zu target copy\n", "",
                    "", made.actions[0], made.actions[1], made.actions[2], made.actions[3]);
    }
    return failed ? 1 : 0;
}
