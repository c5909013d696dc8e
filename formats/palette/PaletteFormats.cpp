#include "PaletteFormats.h"

#include "AcoPalette.h"
#include "ActPalette.h"
#include "AsmPalette.h"
#include "ColourListPalette.h"
#include "GbcPalette.h"
#include "GimpPalette.h"
#include "JascPalette.h"
#include "PngColours.h"

#include <algorithm>
#include <cctype>

namespace formats::palette {

namespace {

constexpr std::size_t kHelpWidth = 78;
constexpr std::size_t kNameColumn = 25;
constexpr std::size_t kIndent = 4;

bool endsWithIgnoringCase(std::string_view text, std::string_view ending)
{
    return text.size() >= ending.size() &&
           std::equal(ending.begin(), ending.end(), text.end() - static_cast<std::ptrdiff_t>(ending.size()),
                      [](char lower, char c) { return std::tolower(static_cast<unsigned char>(c)) == lower; });
}

// The words of text in lines of at most kHelpWidth, each indented.
std::string wrapped(std::string_view text, std::size_t indent = kIndent)
{
    std::string out;
    std::string line;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        if (!line.empty() && indent + line.size() + 1 + word.size() > kHelpWidth) {
            out += std::string(indent, ' ') + line + "\n";
            line.clear();
        }
        if (!line.empty()) {
            line += ' ';
        }
        line += word;
    }
    if (!line.empty()) {
        out += std::string(indent, ' ') + line + "\n";
    }
    return out;
}

}  // namespace

const std::vector<const PaletteFormat*>& paletteFormats()
{
    static const std::vector<const PaletteFormat*> formats = {
        &kGimpPalette, &kJascPalette, &kActPalette,        &kAcoPalette,       &kGbcPalette,
        &kAsmPalette,  &kPngColoursPalette, &kColourListPalette,
    };
    return formats;
}

const PaletteFormat& paletteFormatFor(std::string_view fileName, std::span<const std::uint8_t> bytes)
{
    for (const PaletteFormat* format : paletteFormats()) {
        for (const std::string_view extension : format->extensions) {
            if (endsWithIgnoringCase(fileName, extension)) {
                return *format;
            }
        }
    }
    for (const PaletteFormat* format : paletteFormats()) {
        if (format->recognises != nullptr && format->recognises(bytes)) {
            return *format;
        }
    }
    return kColourListPalette;
}

const PaletteFormat* paletteWriterFor(std::string_view fileName)
{
    for (const PaletteFormat* format : paletteFormats()) {
        for (const std::string_view extension : format->extensions) {
            if (endsWithIgnoringCase(fileName, extension)) {
                return format->write != nullptr ? format : nullptr;
            }
        }
    }
    return nullptr;
}

bool namesPaletteFormat(std::string_view fileName)
{
    return std::ranges::any_of(paletteFormats(), [fileName](const PaletteFormat* format) {
        return std::ranges::any_of(format->extensions, [fileName](std::string_view extension) {
            return endsWithIgnoringCase(fileName, extension);
        });
    });
}

const PaletteFormat* paletteWriterNamed(std::string_view name)
{
    if (name.starts_with('.')) {
        name.remove_prefix(1);
    }
    for (const PaletteFormat* format : paletteFormats()) {
        for (const std::string_view extension : format->extensions) {
            if (format->write != nullptr && extension.size() == name.size() + 1 &&
                endsWithIgnoringCase(name, extension.substr(1))) {
                return format;
            }
        }
    }
    return nullptr;
}

std::string paletteWritersHelp()
{
    std::string help;
    for (const PaletteFormat* format : paletteFormats()) {
        if (format->write == nullptr) {
            continue;
        }
        std::string names;
        for (const std::string_view extension : format->extensions) {
            names += (names.empty() ? "" : ", ") + std::string(extension.substr(1));
        }
        std::string head = "  " + names;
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
        help += head + "--palette " + std::string(format->example) + "\n" + wrapped(format->description);
    }
    std::string extensions;
    for (const PaletteFormat* format : paletteFormats()) {
        for (const std::string_view extension : format->extensions) {
            extensions += (extensions.empty() ? "" : ", ") + std::string(extension);
        }
    }
    return help + wrapped("A file whose name ends in " + extensions +
                              " must be of that format; any other is taken by its content, and a text that no "
                              "format recognises is read as a list of colours.",
                          0);
}

}  // namespace formats::palette
