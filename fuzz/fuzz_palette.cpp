// Feeds texts to the palette readers: as a palette file of each kind of
// name (.gpl, .pal, another), and as a --palette value (colours in the
// argument, rom:OFFSET on a small ROM of the target's own). Each must give
// four colours or a refusal shown escaped; and the colours are checked
// against a plain reading:
//   - colours in the argument: items between commas, blanks around them
//     passed over, each #RRGGBB (hex digits of either case), an empty item
//     refused unless it is the last; four or more give the first four;
//   - rom:OFFSET: decimal digits, or 0x or 0X and hex digits, nothing else;
//     the four two-byte colours there, each channel c of five bits widened
//     to c * 8 + c / 4, when the ROM holds all eight bytes;
//   - GIMP, JASC-PAL and #RRGGBB list files that this target writes from the
//     input's colours in layouts of its choosing (blanks, comments, names,
//     line ends): the first four colours, each named by its line, or a
//     refusal when there are fewer.
//
// Input: the first byte chooses the reader; the rest is the text, or, for
// the files written here, the layout and the colours.

#include "exchange/PaletteSource.h"
#include "fuzz/FuzzCheck.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using formats::Argb;

constexpr std::size_t kRomBytes = 512;

std::string romPath;

void removeRom() { ::unlink(romPath.c_str()); }

// The ROM's byte at an offset: a rising pattern, so that every offset gives
// other colours.
std::uint8_t romByte(std::size_t at) { return static_cast<std::uint8_t>(at * 7); }

// What a reading should give: four colours with their places, or a refusal.
struct Expected {
    bool refused = false;
    std::array<Argb, 4> colours{};
    std::array<std::string, 4> origins;
};

Expected firstFour(const std::vector<Argb>& colours, const std::vector<std::string>& origins)
{
    Expected expected;
    expected.refused = colours.size() < 4;
    for (std::size_t i = 0; i < 4 && i < colours.size(); ++i) {
        expected.colours[i] = colours[i];
        expected.origins[i] = origins[i];
    }
    return expected;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::optional<Argb> plainHexColour(std::string_view item)
{
    if (item.size() != 7 || item[0] != '#') return std::nullopt;
    Argb value = 0;
    for (const char c : item.substr(1)) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        value = value << 4 | static_cast<Argb>(digit);
    }
    return value | 0xFF000000u;
}

Expected plainArgument(std::string_view list)
{
    std::vector<Argb> colours;
    std::vector<std::string> origins;
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        std::string_view item = list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        while (!item.empty() && isBlank(item.front())) item.remove_prefix(1);
        while (!item.empty() && isBlank(item.back())) item.remove_suffix(1);
        if (item.empty()) {
            if (comma != std::string_view::npos) return {true, {}, {}};
        } else {
            const std::optional<Argb> colour = plainHexColour(item);
            if (!colour) return {true, {}, {}};
            colours.push_back(*colour);
            origins.push_back("item " + std::to_string(colours.size()));
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return firstFour(colours, origins);
}

Expected plainRom(std::string_view text)
{
    const bool hex = text.starts_with("0x") || text.starts_with("0X");
    const std::string_view digits = hex ? text.substr(2) : text;
    unsigned long long offset = 0;
    if (digits.empty()) return {true, {}, {}};
    for (const char c : digits) {
        int digit = c >= '0' && c <= '9' ? c - '0' : -1;
        if (hex && digit < 0) digit = c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return {true, {}, {}};
        // Past the ROM's end is as far as any larger offset: leading zeros
        // are any number of digits.
        offset = std::min<unsigned long long>(offset * (hex ? 16 : 10) + static_cast<unsigned>(digit), kRomBytes);
    }
    if (offset + 8 > kRomBytes) return {true, {}, {}};
    Expected expected;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t at = offset + 2 * i;
        const unsigned word = romByte(at) | static_cast<unsigned>(romByte(at + 1)) << 8;
        const auto wide = [word](int shift) {
            const int c = static_cast<int>((word >> shift) & 31);
            return c * 8 + c / 4;
        };
        expected.colours[i] = formats::argb(wide(0), wide(5), wide(10));
        expected.origins[i] = "byte " + std::to_string(at);
    }
    return expected;
}

// A palette file of the input's colours in one of three formats, laid out
// as the input's style bytes say; what it should read as.
struct Written {
    std::string text;
    std::string name;
    Expected expected;
};

Written writtenFile(int kind, std::string_view bytes)
{
    const auto at = [&bytes](std::size_t i) { return bytes.empty() ? std::uint8_t{0} : static_cast<std::uint8_t>(bytes[i % bytes.size()]); };
    const std::size_t count = 1 + at(0) % 7;
    const bool crlf = (at(1) & 1) != 0;
    const std::string end = crlf ? "\r\n" : "\n";
    Written written;
    std::vector<Argb> colours;
    std::vector<std::string> origins;
    std::size_t line = 0;
    const auto putLine = [&](const std::string& text) {
        written.text += text + end;
        ++line;
    };
    const std::array<std::string_view, 4> blanks = {" ", "\t", "  ", " \t "};
    if (kind == 0) {
        written.name = "colours.gpl";
        putLine("GIMP Palette");
        if ((at(1) & 2) != 0) putLine("Name: a palette");
        if ((at(1) & 4) != 0) putLine("Columns: 4");
        putLine("#");
    } else if (kind == 1) {
        written.name = "colours.pal";
        written.text = "JASC-PAL\r\n0100\r\n" + std::to_string(count) + "\r\n";
        line = 3;
    } else {
        written.name = "colours.hex";
    }
    std::string listLine;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t style = at(2 + 4 * i);
        const Argb colour = formats::argb(at(3 + 4 * i), at(4 + 4 * i), at(5 + 4 * i));
        colours.push_back(colour);
        const std::string_view blank = blanks[style % 4];
        if (kind == 0) {
            if ((style & 0x10) != 0) putLine("# a comment " + std::to_string(i));
            if ((style & 0x20) != 0) putLine("");
            char numbers[32];
            std::snprintf(numbers, sizeof numbers, (style & 0x40) != 0 ? "%3d%s%3d%s%3d" : "%d%s%d%s%d",
                          formats::redOf(colour), std::string(blank).c_str(), formats::greenOf(colour),
                          std::string(blank).c_str(), formats::blueOf(colour));
            origins.push_back("line " + std::to_string(line + 1));
            putLine(std::string((style & 0x80) != 0 ? " " : "") + numbers + ((style & 8) != 0 ? "\tcolour name" : ""));
        } else if (kind == 1) {
            origins.push_back("line " + std::to_string(line + 1));
            written.text += std::to_string(formats::redOf(colour)) + std::string(blank) +
                            std::to_string(formats::greenOf(colour)) + std::string(blank) +
                            std::to_string(formats::blueOf(colour)) + "\r\n";
            ++line;
        } else {
            char item[8];
            std::snprintf(item, sizeof item, (style & 0x40) != 0 ? "#%06X" : "#%06x", colour & 0xFFFFFFu);
            origins.push_back("line " + std::to_string(line + 1));
            listLine += ((style & 0x80) != 0 ? std::string(blank) : "") + item;
            // The next colour on the same line after a comma, or on the next.
            if ((style & 0x10) != 0 && i + 1 < count) {
                listLine += ",";
                if ((style & 0x20) != 0) listLine += std::string(blank);
            } else {
                if ((style & 0x20) != 0 && i + 1 < count) listLine += ",";
                putLine(listLine);
                listLine.clear();
                if ((style & 8) != 0) putLine("");
            }
        }
    }
    written.expected = firstFour(colours, origins);
    return written;
}

void checkColours(const exchange::SourcePalette& read, const Expected& expected, std::string_view input)
{
    if (expected.refused) {
        fuzzCheck(!read.problem.empty(), "a palette the plain reading refuses is refused", input);
        return;
    }
    fuzzCheck(read.problem.empty(), "a palette the plain reading takes is read", input);
    for (std::size_t i = 0; i < 4; ++i) {
        fuzzCheck(read.colours[i] == expected.colours[i], "each of the four colours is the source's", input);
        fuzzCheck(read.origins[i] == expected.origins[i], "each colour is named by its place in the source", input);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* folder = std::getenv("TMPDIR");
    std::string name = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/fuzz-palette-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) std::abort();
    std::string bytes(kRomBytes, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(romByte(i));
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
    exchange::SourcePalette read;
    switch (data[0] % 8) {
    case 0: read = exchange::paletteFromText(text, "colours.gpl"); break;
    case 1: read = exchange::paletteFromText(text, "colours.pal"); break;
    case 2: read = exchange::paletteFromText(text, "colours.txt"); break;
    case 3: {
        const std::string source = std::string(1, '#').append(text);
        read = exchange::readPaletteSource(source, romPath);
        checkColours(read, plainArgument(source), input);
        break;
    }
    case 4:
        read = exchange::readPaletteSource("rom:" + std::string(text), romPath);
        checkColours(read, plainRom(text), input);
        break;
    default: {
        const Written written = writtenFile(data[0] % 8 - 5, text);
        read = exchange::paletteFromText(written.text, written.name);
        checkColours(read, written.expected, input);
        break;
    }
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
    const std::string duplicate = exchange::duplicateProblem(read);
    fuzzCheckShown(duplicate, "a palette's duplicate colours are shown escaped", input);
    return 0;
}
