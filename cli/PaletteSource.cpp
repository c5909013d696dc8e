/*
 * Turns the SOURCE of --palette into four colours or a message that says what is wrong and where.
 * readPaletteSource picks the way: "rom:" reads bytes of the ROM, a leading "#" is a list in the
 * argument itself, and other texts name a file, which paletteFromText hands to one of three
 * readers. These work on views of the lines and fill a Collector, which keeps four colours with
 * their origins. Failures travel as text in PaletteRead's problem, to be tested before the colours
 * are used; colourRuleOf does that and builds the rule. gimpPaletteText goes the other way and
 * writes a palette as text.
 */
#include "PaletteSource.h"

#include "Quoted.h"
#include "RomFile.h"
#include "WholeFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <vector>

namespace cli {

namespace {

using modCore::quoted;

// A palette of 256 colours is a few kilobytes; anything near this is no
// palette file.
constexpr std::size_t kMostPaletteBytes = 1024 * 1024;

constexpr std::string_view kRomPrefix = "rom:";
constexpr std::string_view kGimpHeader = "GIMP Palette";
constexpr std::string_view kJascHeader = "JASC-PAL";
constexpr std::string_view kJascVersion = "0100";
// The carriage return is among the blanks because linesOf splits at the line feed alone; trimmed
// and wordsOf then drop what is left of a Windows line end.
constexpr std::string_view kBlanks = " \t\r\f\v";

// A line or a word of it as a message quotes it: long texts are cut, so
// that a damaged file cannot flood the terminal.
std::string quotedPart(std::string_view text)
{
    constexpr std::size_t kLongest = 40;
    if (text.size() <= kLongest) {
        return quoted(text);
    }
    // Cut before a character, not inside one, so that the cut shows no
    // broken byte that the file does not hold.
    std::size_t cut = kLongest;
    // In UTF-8 the bytes 10xxxxxx continue a character. If one character fills bytes 39 and 40,
    // text[40] is such a byte, cut goes back to 39 and the character is left out whole. text[cut]
    // exists, since the text is longer than kLongest.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return quoted(text.substr(0, cut)) + "...";
}

// Returns a view into the same characters, empty when there is nothing but blanks.
std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // The backward search must succeed, as a character that is no blank was found above. For " 12
    // " first is 1 and the last is 2, which gives a length of 2.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The lines of a text, a Windows line end counted as one.
std::vector<std::string_view> linesOf(std::string_view text)
{
    // The mark would otherwise stick to the first line and make a correct header or first colour
    // look wrong.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // With no line feed left, end is npos and substr takes the whole rest. A final line feed
        // adds no empty line, so "a\nb\n" counts two lines, and the line numbers in messages rely
        // on this count. The lines are views, so the text must outlive them.
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

// A run of blanks separates like a single one, so columns aligned with spaces or tabs give the
// same words, and a blank text gives none.
std::vector<std::string_view> wordsOf(std::string_view text)
{
    std::vector<std::string_view> words;
    while (true) {
        const std::size_t first = text.find_first_not_of(kBlanks);
        if (first == std::string_view::npos) {
            return words;
        }
        text.remove_prefix(first);
        const std::size_t end = text.find_first_of(kBlanks);
        words.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end);
    }
}

// from_chars takes no leading blank, no plus and, for an unsigned type, no minus, and it does not
// know the prefix 0x. It reports a number too large for 64 bits as an error, while comparing end
// with the end of the text refuses trailing characters, as in "12a".
std::optional<std::uint64_t> digitsValue(std::string_view text, int base)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Only text is lowered, so ending must be given in lower case. The size test comes first because
// the iterator would otherwise start before the text.
bool endsWithIgnoringCase(std::string_view text, std::string_view ending)
{
    return text.size() >= ending.size() &&
           std::equal(ending.begin(), ending.end(), text.end() - static_cast<std::ptrdiff_t>(ending.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Collects the colours of a text as its reader finds them, and the first
// thing wrong with it.
class Collector {
public:
    explicit Collector(std::string name) { read_.name = std::move(name); }

    // Colours after the fourth are counted but not kept. jascPalette needs the full count to
    // compare with the announced one, while the palette itself has room for indices 0 to 3.
    void add(formats::Argb colour, std::string origin)
    {
        if (count_ < 4) {
            read_.colours[static_cast<std::size_t>(count_)] = colour;
            read_.origins[static_cast<std::size_t>(count_)] = std::move(origin);
        }
        ++count_;
    }

    int count() const { return count_; }

    // Colours collected so far stay in the result, so it is problem that marks it as refused. why
    // comes without a full stop, which is added here.
    PaletteRead refused(const std::string& where, const std::string& why)
    {
        read_.problem = read_.name + ", " + where + ": " + why + ".";
        return read_;
    }

    // The palette, or its refusal for too few colours: where names the end
    // of the text, "ends at line 5" or "holds".
    PaletteRead finished(const std::string& where)
    {
        if (count_ < 4) {
            const std::string found = count_ == 0   ? "no colour"
                                      : count_ == 1 ? "only 1 colour"
                                                    : "only " + std::to_string(count_) + " colours";
            read_.problem = read_.name + " " + where + " " + found + "; a palette needs four.";
        }
        return read_;
    }

    // For a file, the end names its last line.
    PaletteRead finishedAt(std::size_t lineCount)
    {
        // A file without lines has no last line to name, so the sentence becomes "is empty: it
        // holds no colour".
        return finished(lineCount == 0 ? "is empty: it holds" : "ends at line " + std::to_string(lineCount) + " with");
    }

private:
    PaletteRead read_;
    int count_ = 0;
};

// Numbers count from 1, so callers that hold an index pass i + 1.
std::string lineName(std::size_t number)
{
    return "line " + std::to_string(number);
}

// Red, green and blue from 0 to 255 as the first three words of a line.
std::optional<formats::Argb> decimalColour(const std::vector<std::string_view>& words, std::string& why)
{
    // Words after the third are ignored here, which leaves room for a colour's name in a GIMP
    // file; jascPalette, which allows none, counts the words itself. why is set when nothing is
    // returned and left alone otherwise.
    if (words.size() < 3) {
        why = "a colour line needs red, green and blue, each from 0 to 255";
        return std::nullopt;
    }
    std::array<int, 3> parts{};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<std::uint64_t> value = digitsValue(words[i], 10);
        // The limit is checked on the 64-bit value, before the cast to int could cut a large
        // number down to one that looks valid.
        if (!value || *value > 255) {
            why = quotedPart(words[i]) + " is not a colour value from 0 to 255";
            return std::nullopt;
        }
        parts[i] = static_cast<int>(*value);
    }
    return formats::argb(parts[0], parts[1], parts[2]);
}

// GIMP's format: the header, then Name: and Columns: lines, comments from
// "#", and one colour a line, red, green, blue and an optional name.
PaletteRead gimpPalette(const std::vector<std::string_view>& lines, const std::string& name)
{
    Collector collector(name);
    // The test for no lines has to stand first, as lines[0] does not exist then.
    if (lines.empty() || trimmed(lines[0]) != kGimpHeader) {
        return collector.refused(lineName(1), "a GIMP palette begins with the line \"GIMP Palette\", not " +
                                                  quotedPart(lines.empty() ? std::string_view() : trimmed(lines[0])));
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = trimmed(lines[i]);
        // These lines are passed over wherever they stand after the header. A "#" counts as a
        // comment at the start of a line; after the three numbers it is part of the name, which
        // decimalColour ignores.
        if (line.empty() || line.starts_with('#') || line.starts_with("Name:") || line.starts_with("Columns:")) {
            continue;
        }
        std::string why;
        const std::optional<formats::Argb> colour = decimalColour(wordsOf(line), why);
        if (!colour) {
            return collector.refused(lineName(i + 1), quotedPart(line) + " is not a colour line: " + why);
        }
        // Reading goes on past the fourth colour, so a damaged line further down still refuses the
        // file.
        collector.add(*colour, lineName(i + 1));
    }
    return collector.finishedAt(lines.size());
}

// The JASC-PAL format: the header, the version 0100, the number of colours,
// then exactly that many lines of red, green and blue.
PaletteRead jascPalette(const std::vector<std::string_view>& lines, const std::string& name)
{
    Collector collector(name);
    // An index past the end gives an empty text, so the three header checks need no size test: a
    // file that stops early fails the check of the line it lacks.
    const auto line = [&lines](std::size_t index) {
        return index < lines.size() ? trimmed(lines[index]) : std::string_view();
    };
    if (line(0) != kJascHeader) {
        return collector.refused(lineName(1),
                                 "a JASC palette begins with the line \"JASC-PAL\", not " + quotedPart(line(0)));
    }
    if (line(1) != kJascVersion) {
        return collector.refused(lineName(2), "a JASC palette's second line is its version \"0100\", not " +
                                                  quotedPart(line(1)));
    }
    const std::optional<std::uint64_t> announced = digitsValue(line(2), 10);
    if (!announced) {
        return collector.refused(lineName(3), "a JASC palette's third line is its number of colours, not " +
                                                  quotedPart(line(2)));
    }
    // Checked before the colours are read, so that the message points at the announcement and not
    // at the end of the file.
    if (*announced < 4) {
        return collector.refused(lineName(3), "the palette has " + std::to_string(*announced) +
                                                  (*announced == 1 ? " colour" : " colours") +
                                                  "; a palette needs four");
    }
    std::size_t i = 3;
    for (; i < lines.size() && static_cast<std::uint64_t>(collector.count()) < *announced; ++i) {
        std::string why;
        const std::optional<formats::Argb> colour = decimalColour(wordsOf(line(i)), why);
        // A blank line among the colours is refused, unlike in a GIMP file, because decimalColour
        // finds fewer than three words in it.
        if (!colour || wordsOf(line(i)).size() != 3) {
            return collector.refused(lineName(i + 1),
                                     quotedPart(line(i)) + " is not a colour line: " +
                                         (colour ? "a colour line holds red, green and blue and nothing else" : why));
        }
        collector.add(*colour, lineName(i + 1));
    }
    if (static_cast<std::uint64_t>(collector.count()) < *announced) {
        return collector.refused(lineName(lines.size()), "the file ends after " + std::to_string(collector.count()) +
                                                             " of the " + std::to_string(*announced) +
                                                             " colours that line 3 announces");
    }
    for (; i < lines.size(); ++i) {
        if (!line(i).empty()) {
            return collector.refused(lineName(i + 1), "the file goes on after the " + std::to_string(*announced) +
                                                          " colours that line 3 announces");
        }
    }
    // At least four colours are certain here, so this returns the palette without a problem.
    return collector.finishedAt(lines.size());
}

// Colours #RRGGBB separated by commas or new lines; blank lines are passed
// over, and so is a comma that ends a line, but an empty place before a comma
// is refused, since passing over it would give every later colour another
// index. Each colour is known by its
// line in a file, by its place in a list given on the command line.
PaletteRead colourList(const std::vector<std::string_view>& lines, const std::string& name, bool inArgument)
{
    Collector collector(name);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view rest = lines[i];
        // One round per item. A line without a comma takes a single round, and a line ending in
        // one takes a last round with an empty item and no comma, which neither adds nor refuses.
        while (true) {
            const std::size_t comma = rest.find(',');
            const std::string_view item = trimmed(rest.substr(0, comma));
            // Since empty places are refused, the count of colours so far plus one is also the
            // item's place in the list.
            const std::string where = inArgument ? "item " + std::to_string(collector.count() + 1) : lineName(i + 1);
            // In "#E0F8D0,,#346856" the second item is empty and has a comma after it, so item 2
            // is refused and #346856 does not slip to index 1.
            if (item.empty() && comma != std::string_view::npos) {
                return collector.refused(where, "the place between commas is empty; give a colour #RRGGBB there");
            }
            if (!item.empty()) {
                const std::optional<formats::Argb> colour = hexColourValue(item);
                if (!colour) {
                    return collector.refused(where, quotedPart(item) + " is not a colour #RRGGBB");
                }
                collector.add(*colour, where);
            }
            // Must come before the prefix is removed: npos + 1 wraps to 0, nothing would be taken
            // off and the loop would not end.
            if (comma == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(comma + 1);
        }
    }
    return inArgument ? collector.finished("holds") : collector.finishedAt(lines.size());
}

}  // namespace

std::optional<formats::Argb> hexColourValue(std::string_view text)
{
    // The length is fixed to "#" and six digits, so short forms such as "#FFF" are refused and the
    // value fits in 24 bits. digitsValue refuses signs and other characters among the six.
    const std::optional<std::uint64_t> digits =
        text.size() == 7 && text[0] == '#' ? digitsValue(text.substr(1), 16) : std::nullopt;
    if (!digits) {
        return std::nullopt;
    }
    const std::uint64_t value = *digits;
    // #88C070 splits into 0x88, 0xC0 and 0x70, which are 136, 192 and 112. The top part needs no
    // mask, as nothing stands above it.
    return formats::argb(static_cast<int>(value >> 16), static_cast<int>((value >> 8) & 0xFF), static_cast<int>(value & 0xFF));
}

PaletteRead paletteFromText(std::string_view text, const std::string& fileName)
{
    const std::vector<std::string_view> lines = linesOf(text);
    const std::string name = quoted(fileName);
    // The name decides before the content does: a file called x.pal that begins with the GIMP
    // header is refused by jascPalette, not read as a GIMP palette.
    if (endsWithIgnoringCase(fileName, ".gpl")) {
        return gimpPalette(lines, name);
    }
    if (endsWithIgnoringCase(fileName, ".pal")) {
        return jascPalette(lines, name);
    }
    const std::string_view first = lines.empty() ? std::string_view() : trimmed(lines[0]);
    if (first == kGimpHeader) {
        return gimpPalette(lines, name);
    }
    if (first == kJascHeader) {
        return jascPalette(lines, name);
    }
    // The list has no header to know it by, so a text of an unknown kind ends up here and is
    // refused at its first item that is no colour.
    return colourList(lines, name, false);
}

std::optional<std::int64_t> offsetFromText(std::string_view text)
{
    // The prefix is cut off because digitsValue does not take it: "0x1F2A0" is read as 1F2A0 in
    // base 16, which is 127648. "0x" alone leaves an empty text and is refused.
    const bool hex = text.starts_with("0x") || text.starts_with("0X");
    const std::optional<std::uint64_t> value = digitsValue(hex ? text.substr(2) : text, hex ? 16 : 10);
    // Keeps the cast below from making a negative offset out of a value above the signed range.
    if (!value || *value > static_cast<std::uint64_t>(INT64_MAX)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(*value);
}

PaletteRead paletteFromRom(const std::string& romPath, std::int64_t offset)
{
    PaletteRead read;
    // The name is set before the read because duplicateProblem uses it later for a palette that
    // was read well.
    read.name = "the palette at byte " + std::to_string(offset) + " of " + quoted(romPath);
    std::array<std::uint8_t, kRomPaletteBytes> bytes{};
    const rom::RomResult result = rom::readBytes(romPath, offset, bytes, rom::Access::ReadOnly);
    if (!result) {
        read.problem = rom::describe(result);
        return read;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        read.colours[i] = formats::gameBoyColour(bytes[2 * i], bytes[2 * i + 1]);
        // The low byte comes first, so the bytes FF 7F make the word 0x7FFF. The word is kept
        // beside the display colour with its bits as they stand in the ROM.
        read.romWords[i] = static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        // The origin is the first of a colour's two bytes: a palette at byte 100 has its colours
        // at 100, 102, 104 and 106.
        const std::int64_t first = offset + static_cast<std::int64_t>(2 * i);
        read.origins[i] = "byte " + std::to_string(first);
    }
    return read;
}

PaletteRead readPaletteSource(const std::string& source, const std::string& romPath)
{
    // The prefixes are tested before a file is thought of, so a file whose name begins with "rom:"
    // or "#" has to be given with a path in front, as "./#x".
    if (source.starts_with(kRomPrefix)) {
        const std::string_view offsetText = std::string_view(source).substr(kRomPrefix.size());
        const std::optional<std::int64_t> offset = offsetFromText(offsetText);
        if (!offset) {
            PaletteRead read;
            read.problem = "--palette " + quoted(source) +
                           ": the offset after \"rom:\" must be a byte offset in decimal or 0x and hexadecimal, not " +
                           quotedPart(offsetText) + ".";
            return read;
        }
        PaletteRead read = paletteFromRom(romPath, *offset);
        if (!read.problem.empty()) {
            // The option is put before the message, so that the user sees which argument led to
            // this read of the ROM.
            read.problem = "--palette " + quoted(source) + ": " + read.problem;
        }
        return read;
    }
    if (source.starts_with('#')) {
        // The whole argument is one line, a view of source. The option stands in for a file name,
        // so messages read as "--palette ..., item 2: ...".
        return colourList({source}, "--palette " + quoted(source), true);
    }
    std::vector<std::uint8_t> bytes;
    // The function passed in accepts whatever bytes it gets; whether they are a palette is decided
    // by the readers in paletteFromText.
    const files::WholeFileResult result =
        files::readWholeFile(source, kMostPaletteBytes, bytes, [](std::span<const std::uint8_t>) { return true; });
    if (!result) {
        PaletteRead read;
        read.problem = files::describe(result);
        return read;
    }
    // bytes ends with this function, so the result may hold copies of the text but no views into
    // it. The view carries its size, so the bytes need no ending zero.
    return paletteFromText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), source);
}

// Expects a palette that was read without a problem. The six pairs are compared in index order and
// the first equal one is reported, with the origins that tell the user which two places to change.
std::string duplicateProblem(const PaletteRead& palette)
{
    for (std::size_t first = 0; first < 4; ++first) {
        for (std::size_t second = first + 1; second < 4; ++second) {
            if (palette.colours[first] == palette.colours[second]) {
                return palette.name + ": colour " + std::to_string(first) + " (" + palette.origins[first] +
                       ") and colour " + std::to_string(second) + " (" + palette.origins[second] + ") are both " +
                       hexColour(palette.colours[first]) +
                       "; reading an image needs four different colours, since pixels of one colour could not be "
                       "told apart.";
            }
        }
    }
    return {};
}

ColourRuleChoice colourRuleOf(const Invocation& invocation, const std::string& romPath, PaletteUse use)
{
    const std::optional<std::string> source = invocation.value(kPaletteOption.name);
    if (!source) {
        return {};
    }
    const PaletteRead palette = readPaletteSource(*source, romPath);
    // A failed read may have left some colours unset or at their defaults, so it has to return
    // before they are compared or made into a rule.
    if (!palette.problem.empty()) {
        return {ColourRule(), palette.problem};
    }
    // Writing goes from index to colour and works with equal colours; reading has to go from
    // colour back to index and does not.
    if (use == PaletteUse::Reading) {
        if (std::string problem = duplicateProblem(palette); !problem.empty()) {
            return {ColourRule(), std::move(problem)};
        }
    }
    return {ColourRule(palette.colours), {}};
}

// Writes what gimpPalette can read back: the header, three lines that it passes over, then the
// colours with index 0 first. title must stay on one line, since a line break in it would start a
// line that is read as a colour.
std::string gimpPaletteText(std::string_view title, const FourColours& colours,
                            const std::array<std::string, 4>& colourNames)
{
    std::string text = "GIMP Palette\nName: " + std::string(title) + "\nColumns: 4\n#\n";
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // Three numbers of at most three digits, two spaces and a tab make 12 characters, 13 with
        // the ending zero. #E0F8D0 becomes "224 248 208" and the tab. The name is added outside
        // the buffer, so its length does not matter here.
        char line[16];
        std::snprintf(line, sizeof line, "%3d %3d %3d\t", formats::redOf(colours[i]), formats::greenOf(colours[i]), formats::blueOf(colours[i]));
        text += line + colourNames[i] + "\n";
    }
    return text;
}

std::string paletteHelp()
{
    // This text repeats by hand the rules of paletteFromText, colourList and readPaletteSource, so
    // a change to the formats, the prefixes or the number of colours has to be made here as well.
    return "With --palette SOURCE, the image is in that palette's four colours, index 0\n"
           "first, in place of the default display colours. SOURCE is one of:\n"
           "  a GIMP palette         --palette game.gpl\n"
           "    \"GIMP Palette\", then lines of red, green and blue from 0 to 255 and\n"
           "    an optional name; \"#\" begins a comment.\n"
           "  a JASC-PAL file        --palette game.pal\n"
           "    \"JASC-PAL\", \"0100\", the number of colours, then that many lines of\n"
           "    red, green and blue.\n"
           "  a list of colours      --palette colours.txt\n"
           "                         --palette '#E0F8D0,#88C070,#346856,#081820'\n"
           "    #RRGGBB colours separated by commas or new lines, in a file or, when\n"
           "    SOURCE begins with \"#\", in the argument itself.\n"
           "  rom:OFFSET             --palette rom:0x1F2A0\n"
           "    four Game Boy Color colours of two bytes each at that byte offset of\n"
           "    the ROM (decimal or 0x hexadecimal); see the palette command.\n"
           "A file whose name ends in .gpl or .pal must be of that format, any other is\n"
           "taken by its first line; \"./rom:x\" names a file called rom:x. A palette of\n"
           "more than four colours gives its first four; one of fewer is refused, as is\n"
           "a damaged line, with the file and the line.\n";
}

}  // namespace cli
