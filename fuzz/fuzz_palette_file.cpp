// Feeds arbitrary bytes to `--palette FILE` as a file of every name the
// palette table knows (each extension, in either case), of names it does
// not, and as NAME:FILE, written to a folder of the target's own and read as the option reads
// it. What comes back is checked against a plain reading: the row is the one
// the name's extension names (by this target's own list of extensions; of
// two that share one, the one that recognises the bytes), or the one NAME
// names, else
// the first row, in table order, that recognises the bytes, else the list of
// colours; the four colours are the first four that row reads, each with its
// place; fewer than four, or a damaged file, are refused naming the file and
// shown escaped, and nothing else is.
//
// Input: the first byte chooses the name; the rest is the file.

#include "core/Quoted.h"
#include "exchange/PaletteSource.h"
#include "formats/palette/AcoPalette.h"
#include "formats/palette/ActPalette.h"
#include "formats/palette/AsmPalette.h"
#include "formats/palette/ColourListPalette.h"
#include "formats/palette/GbcPalette.h"
#include "formats/palette/GimpPalette.h"
#include "formats/palette/JascPalette.h"
#include "formats/palette/PaletteFormats.h"
#include "formats/palette/PngColours.h"
#include "fuzz/FuzzCheck.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

using formats::palette::PaletteFormat;

std::string folder;

void removeFolder()
{
    ::rmdir(folder.c_str());
}

struct Named {
    std::string_view name;
    const PaletteFormat* format;  // nullptr: by content
    // Another row of the extension, taken when the first does not
    // recognise the bytes and it does (".pal": JASC, else RGB lines).
    const PaletteFormat* sharing = nullptr;
    // Given as NAME:FILE, the row NAME names is the file's whatever its name.
    std::string_view spelledAs = {};
};

// Every extension of the table, some in capitals, a name with two
// extensions, and names of no palette extension.
const std::array<Named, 21> kNames = {{
    {"colours.gpl", &formats::palette::kGimpPalette},
    {"COLOURS.GPL", &formats::palette::kGimpPalette},
    {"colours.pal", &formats::palette::kJascPalette, &formats::palette::kAsmPalette},
    {"colours.PAL", &formats::palette::kJascPalette, &formats::palette::kAsmPalette},
    {"colours", &formats::palette::kGbcPalette, nullptr, "gbcpal:"},
    {"colours.gpl", &formats::palette::kAsmPalette, nullptr, "asm:"},
    {"colours.act", &formats::palette::kActPalette},
    {"colours.Act", &formats::palette::kActPalette},
    {"colours.aco", &formats::palette::kAcoPalette},
    {"colours.gbcpal", &formats::palette::kGbcPalette},
    {"colours.bin", &formats::palette::kGbcPalette},
    {"colours.asm", &formats::palette::kAsmPalette},
    {"colours.INC", &formats::palette::kAsmPalette},
    {"colours.hex", &formats::palette::kColourListPalette},
    {"colours.png", &formats::palette::kPngColoursPalette},
    {"colours.png.gpl", &formats::palette::kGimpPalette},
    {"colours.txt", nullptr},
    {"colours", nullptr},
    {"colours.gpl.txt", nullptr},
    {"gpl", nullptr},
    {".act.", nullptr},
}};

const PaletteFormat& plainFormat(const Named& named, std::span<const std::uint8_t> bytes)
{
    if (named.format != nullptr) {
        const bool firstTakes = named.format->recognisedByContent && named.format->recognises(bytes);
        const bool sharingTakes = named.sharing != nullptr && named.sharing->recognises(bytes);
        return !firstTakes && sharingTakes ? *named.sharing : *named.format;
    }
    for (const PaletteFormat* format : formats::palette::paletteFormats()) {
        if (format->recognisedByContent && format->recognises(bytes)) return *format;
    }
    return formats::palette::kColourListPalette;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/fuzz-palette-file-XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    folder = name;
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (size == 0) return 0;
    const Named& named = kNames[data[0] % kNames.size()];
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    const std::string path = folder + "/" + std::string(named.name);
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
            std::abort();
        }
    }
    const exchange::SourcePalette read = exchange::readPaletteSource(std::string(named.spelledAs) + path, "unused.gb");
    ::unlink(path.c_str());

    const bool spelled = !named.spelledAs.empty();
    const PaletteFormat& format = spelled ? *named.format : plainFormat(named, bytes);
    fuzzCheck(spelled || &formats::palette::paletteFormatFor(path, bytes) == &format,
              "a file's row is its extension's, else the first that recognises it, else the list", input);
    const formats::palette::PaletteRead rowRead = format.read(bytes);
    const std::string shownPath =
        modCore::quoted(path) + (spelled ? " read as " + std::string(named.format->name) : std::string());
    fuzzCheckShown(read.problem, "a refusal of a palette file is shown escaped", input);
    if (!rowRead.ok()) {
        fuzzCheck(read.problem == shownPath + ", " + rowRead.refusal.where + ": " + rowRead.refusal.why + ".",
                  "a damaged file is refused naming the file, the place and the reason", input);
        return 0;
    }
    if (rowRead.entries.size() < 4) {
        fuzzCheck(read.problem.starts_with(shownPath + " ") && read.problem.ends_with("; a palette needs four."),
                  "a file of fewer than four colours is refused naming the file", input);
        return 0;
    }
    fuzzCheck(read.problem.empty(), "a file of four colours or more is taken", input);
    fuzzCheck(read.name == shownPath, "the palette is named by its file", input);
    for (std::size_t i = 0; i < 4; ++i) {
        fuzzCheck(read.colours[i] == rowRead.entries[i].colour && read.origins[i] == rowRead.entries[i].origin,
                  "the four colours are the first four the file's row reads, with their places", input);
    }
    return 0;
}
