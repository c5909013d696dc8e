/*
 * Holds the table of palette formats and answers questions about it: which row reads a file, which
 * writes one, which a user's name means, and what the help says. Lookups walk the same table from
 * the front, so its order settles ties between rows that share an extension or recognise the same
 * bytes. The help and name lists are built from the rows too, so a new row appears in them without
 * further changes.
 */
#include "formats/palette/PaletteFormats.h"

#include "formats/palette/AcoPalette.h"
#include "formats/palette/ActPalette.h"
#include "formats/palette/AsmPalette.h"
#include "formats/palette/ColourListPalette.h"
#include "formats/palette/GbcPalette.h"
#include "formats/palette/GimpPalette.h"
#include "formats/palette/JascPalette.h"
#include "formats/palette/PngColours.h"

#include "core/WrappedText.h"
#include "formats/FileNames.h"

#include <algorithm>
#include <cctype>

namespace formats::palette {

namespace {

constexpr std::size_t kNameColumn = 25;
constexpr std::size_t kIndent = 4;

bool hasAnyExtension(const PaletteFormat& format, std::string_view fileName)
{
    return std::ranges::any_of(format.extensions,
                               [fileName](std::string_view extension) { return hasExtension(fileName, extension); });
}

// Only the given text is lowered, so name must be in lower case already: "GPL" matches "gpl", but
// nothing would match a row spelled "GPL".
bool sameNameIgnoringCase(std::string_view given, std::string_view name)
{
    return std::ranges::equal(given, name, [](char c, char lower) {
        return std::tolower(static_cast<unsigned char>(c)) == lower;
    });
}

bool takesBytes(const PaletteFormat& format, std::span<const std::uint8_t> bytes)
{
    // The flag is tested first because recognises is null in a row that does not set it, and
    // calling it would crash.
    return format.recognisedByContent && format.recognises(bytes);
}

}  // namespace

const std::vector<const PaletteFormat*>& paletteFormats()
{
    // Moving a row changes results: an earlier one wins a shared extension when no content
    // decides, and is asked first about unknown files.
    static const std::vector<const PaletteFormat*> formats = {
        &kGimpPalette, &kJascPalette, &kActPalette,        &kAcoPalette,       &kGbcPalette,
        &kAsmPalette,  &kPngColoursPalette, &kColourListPalette,
    };
    return formats;
}

const PaletteFormat& paletteFormatFor(std::string_view fileName, std::span<const std::uint8_t> bytes)
{
    // The first row that lists the extension, kept in case no row that lists it recognises the
    // bytes. For "game.pal" with unreadable content that is kJascPalette, whose reader then
    // explains what is wrong.
    const PaletteFormat* named = nullptr;
    for (const PaletteFormat* format : paletteFormats()) {
        if (hasAnyExtension(*format, fileName)) {
            // Content chooses only among rows that list the extension, so a GIMP palette named
            // "game.pal" is not given to kGimpPalette.
            if (takesBytes(*format, bytes)) {
                return *format;
            }
            if (named == nullptr) {
                named = format;
            }
        }
    }
    if (named != nullptr) {
        return *named;
    }
    // Reached only when no row lists the file's extension, so here content alone decides.
    for (const PaletteFormat* format : paletteFormats()) {
        if (takesBytes(*format, bytes)) {
            return *format;
        }
    }
    return kColourListPalette;
}

const PaletteFormat* paletteWriterFor(std::string_view fileName)
{
    const auto found = std::ranges::find_if(paletteFormats(), [fileName](const PaletteFormat* format) {
        return format->writes && hasAnyExtension(*format, fileName);
    });
    return found == paletteFormats().end() ? nullptr : *found;
}

bool namesPaletteFormat(std::string_view fileName)
{
    return std::ranges::any_of(paletteFormats(),
                               [fileName](const PaletteFormat* format) { return hasAnyExtension(*format, fileName); });
}

const PaletteFormat* paletteFormatNamed(std::string_view name)
{
    // One leading dot is dropped, so ".gpl" and "gpl" are the same name.
    if (name.starts_with('.')) {
        name.remove_prefix(1);
    }
    // Format names are tried over the whole table before any extension, so a row's own name wins
    // even against an earlier row that has it as an extension.
    for (const PaletteFormat* format : paletteFormats()) {
        if (sameNameIgnoringCase(name, format->formatName)) {
            return format;
        }
    }
    for (const PaletteFormat* format : paletteFormats()) {
        for (const std::string_view extension : format->extensions) {
            // substr(1) takes off the dot, and it throws on an empty string, so no row may list an
            // empty extension.
            if (sameNameIgnoringCase(name, extension.substr(1))) {
                return format;
            }
        }
    }
    return nullptr;
}

const PaletteFormat* paletteWriterNamed(std::string_view name)
{
    // The name is looked up among all rows first: if it means a read-only one, the answer is
    // nullptr, even when a later writer shares the extension.
    const PaletteFormat* format = paletteFormatNamed(name);
    return format != nullptr && format->writes ? format : nullptr;
}

std::optional<NamedPaletteFile> namedPaletteFile(std::string_view source)
{
    const std::size_t colon = source.find(':');
    // The leading dot is refused here because paletteFormatNamed would drop it and take ".gpl:x"
    // for a format and a file. An empty name on either side of the colon is refused too.
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == source.size() ||
        source.substr(0, colon).starts_with('.')) {
        return std::nullopt;
    }
    const PaletteFormat* format = paletteFormatNamed(source.substr(0, colon));
    if (format == nullptr) {
        return std::nullopt;
    }
    // For "gbcpal:dump" the colon is at 6 and the file name starts at 7. Later colons stay in the
    // name: "gpl:a:b" gives "a:b".
    return NamedPaletteFile{format, source.substr(colon + 1)};
}

namespace {

// The names --format and NAME:FILE take for the row: its format name, then
// each extension's that names no earlier row.
std::vector<std::string> namesOf(const PaletteFormat& format)
{
    std::vector<std::string> names = {std::string(format.formatName)};
    for (const std::string_view extension : format.extensions) {
        const std::string name(extension.substr(1));
        // Asking paletteFormatNamed keeps the list true to the lookup: a name is listed only if it
        // leads back to this very row. The second test drops repeats, such as "pal", both format
        // name and extension of kJascPalette.
        if (paletteFormatNamed(name) == &format && std::ranges::find(names, name) == names.end()) {
            names.push_back(name);
        }
    }
    return names;
}

std::string formatNamesList(bool writersOnly)
{
    std::string list;
    for (const PaletteFormat* format : paletteFormats()) {
        if (writersOnly && !format->writes) {
            continue;
        }
        for (const std::string& name : namesOf(*format)) {
            list += (list.empty() ? "" : ", ") + name;
        }
    }
    return list;
}

}  // namespace

std::string paletteWriterNames()
{
    return formatNamesList(true);
}

std::string paletteWritersHelp()
{
    std::string help;
    for (const PaletteFormat* format : paletteFormats()) {
        if (!format->writes) {
            continue;
        }
        std::string names;
        for (const std::string& name : namesOf(*format)) {
            names += (names.empty() ? "" : ", ") + name;
        }
        std::string head = "  " + names;
        // Pads to the column, but leaves at least one space after a longer head: "  gpl" grows
        // from 5 to 25 characters, while a head of 29 grows to 30.
        head.resize(std::max(kNameColumn, head.size() + 1), ' ');
        help += head + std::string(format->name) + "\n";
    }
    return help;
}

std::string paletteFormatsHelp()
{
    std::string help;
    for (const PaletteFormat* format : paletteFormats()) {
        std::string head = "  " + std::string(format->name);
        head.resize(std::max(kNameColumn, head.size() + 1), ' ');
        help += head + "--palette " + std::string(format->example) + "\n" +
                modCore::wrappedText(format->description, kIndent);
    }
    // The first sighting of an extension goes into extensions, the second into shared, and later
    // ones into neither, so each is printed once in either list.
    std::vector<std::string_view> extensions;
    std::vector<std::string_view> shared;
    for (const PaletteFormat* format : paletteFormats()) {
        for (const std::string_view extension : format->extensions) {
            if (std::ranges::find(extensions, extension) == extensions.end()) {
                extensions.push_back(extension);
            } else if (std::ranges::find(shared, extension) == shared.end()) {
                shared.push_back(extension);
            }
        }
    }
    const auto joined = [](const std::vector<std::string_view>& words) {
        std::string text;
        for (const std::string_view word : words) {
            text += (text.empty() ? "" : ", ") + std::string(word);
        }
        return text;
    };
    std::string rule = "A file whose name ends in " + joined(extensions) + " must be of a format that lists it";
    if (!shared.empty()) {
        rule += " (of those that share " + joined(shared) + ", the one its content shows)";
    }
    // Read-only formats are listed here as well, since NAME:FILE is for reading;
    // paletteWriterNames leaves them out.
    rule += "; any other is taken by its content, and a text that no format recognises is read as a list of "
            "colours. NAME:FILE reads FILE as the format NAME names, whatever FILE's name: one of " +
            formatNamesList(false) + ".";
    return help + modCore::wrappedText(rule);
}

}  // namespace formats::palette
