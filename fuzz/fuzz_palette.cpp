// Feeds arbitrary texts to the palette readers: as a palette file of each
// kind of name (.gpl, .pal, another), and as a --palette value (four colours
// in the argument, rom:OFFSET on a small ROM of the target's own). Each
// must give four colours or a refusal shown escaped.
//
// Input: the first byte chooses the reader; the rest is the text.

#include "FuzzCheck.h"
#include "PaletteSource.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

std::string romPath;

void removeRom() { ::unlink(romPath.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* folder = std::getenv("TMPDIR");
    std::string name = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/fuzz-palette-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) std::abort();
    // 512 bytes of a rising pattern, so that every offset gives other colours.
    std::string bytes(512, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::close(fd) != 0) std::abort();
    romPath = name;
    std::atexit(removeRom);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (size == 0) return 0;
    const std::string_view text = input.substr(1);
    cli::PaletteRead read;
    switch (data[0] % 5) {
    case 0: read = cli::paletteFromText(text, "colours.gpl"); break;
    case 1: read = cli::paletteFromText(text, "colours.pal"); break;
    case 2: read = cli::paletteFromText(text, "colours.txt"); break;
    case 3: read = cli::readPaletteSource(std::string(1, '#').append(text), romPath); break;
    default: read = cli::readPaletteSource("rom:" + std::string(text), romPath); break;
    }
    if (!read.problem.empty()) {
        fuzzCheckShown(read.problem, "a refusal of a palette is shown escaped", input);
        return 0;
    }
    fuzzCheckShown(read.name, "a palette's name is shown escaped", input);
    for (const std::string& origin : read.origins) {
        fuzzCheck(!origin.empty(), "each of the four colours says where it came from", input);
        fuzzCheckShown(origin, "where a colour came from is shown escaped", input);
    }
    const std::string duplicate = cli::duplicateProblem(read);
    fuzzCheckShown(duplicate, "a palette's duplicate colours are shown escaped", input);
    return 0;
}
