/*
 * Names the images of a sprite folder, writes the manifest that ties them to the catalogue, and
 * reads a manifest back. Both directions share one text form: the offset and label that
 * manifestText writes are what takeLine compares with the catalogue. Reading runs from
 * readManifest, which looks at the name before the file is opened, to manifestFromText, which
 * splits each line with fields and passes it to takePalette or takeLine. The first bad line ends
 * the reading, and the Manifest then carries the problem alone.
 */
#include "exchange/SpriteFolder.h"

#include "formats/image/ImageFormats.h"

#include "core/FrameLabels.h"
#include "core/Quoted.h"
#include "exchange/PaletteSource.h"
#include "files/FileIo.h"
#include "files/WholeFile.h"
#include "formats/palette/PaletteText.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace exchange {

namespace {

// A manifest of the whole catalogue is a few kilobytes.
constexpr std::size_t kMostManifestBytes = 1024 * 1024;

// Cuts at the first hyphen only, so "00-Hero-Walking" gives "Hero-Walking"; a label with no hyphen
// is kept whole.
std::string labelWithoutIndex(std::string_view label)
{
    const std::size_t hyphen = label.find('-');
    return std::string(hyphen == std::string_view::npos ? label : label.substr(hyphen + 1));
}

// Empty fields are kept, so that the callers' counts are exact: two tabs in a row give an empty
// field between them, and a closing tab gives an empty last one. Even an empty line yields one
// field, so parts[0] can be read without a check.
std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) {
            return parts;
        }
        start = tab + 1;
    }
}

// The first field of the line that records the images' palette.
constexpr std::string_view kPaletteField = "palette";

// Empty when the fields after "palette" are four different colours; they
// are then stored.
std::string takePalette(const std::vector<std::string>& parts, FourColours& palette)
{
    if (parts.size() != 5) {
        return "the palette line has " + std::to_string(parts.size()) +
               " fields; it needs 5, separated by tabs: \"palette\" and four colours #RRGGBB";
    }
    // Each colour is stored before it is compared with the ones ahead of it, so palette may be
    // partly filled when a problem is returned. The caller must keep it only when the returned
    // text is empty.
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const std::optional<formats::Argb> colour = formats::palette::text::hexColourValue(parts[i + 1]);
        if (!colour) {
            return "palette colour " + std::to_string(i) + ", " + modCore::quoted(parts[i + 1]) +
                   ", is not a colour #RRGGBB";
        }
        palette[i] = *colour;
        for (std::size_t earlier = 0; earlier < i; ++earlier) {
            if (palette[earlier] == *colour) {
                return "palette colours " + std::to_string(earlier) + " and " + std::to_string(i) + " are both " +
                       hexColour(*colour) + ", so their pixels could not be told apart";
            }
        }
    }
    return {};
}

// Empty when the line's four fields name a catalogue entry and a file in the
// folder; the entry is then stored.
std::string takeLine(const std::vector<std::string>& parts, ManifestEntry& entry)
{
    if (parts.size() != 4) {
        return "it has " + std::to_string(parts.size()) +
               " fields; a line needs 4, separated by tabs: index, base offset, label and file name";
    }
    const auto catalogue = rom::catalogue();
    // The index is compared as text, so "07" or "+7" does not match entry 7, and there is no
    // number to parse or to overflow.
    const auto found = std::find_if(catalogue.begin(), catalogue.end(), [&parts](const rom::CatalogueEntry& known) {
        return std::to_string(known.index) == parts[0];
    });
    if (found == catalogue.end()) {
        return "the index " + modCore::quoted(parts[0]) + " is not a catalogue index from 0 to " +
               std::to_string(catalogue.size() - 1);
    }
    const std::string offset = modCore::addressLabelText(found->baseOffset);
    // The index alone picks the entry, but offset and label must agree with it. A line whose index
    // alone was changed is refused instead of sending its image to another sprite.
    if (parts[1] != offset || parts[2] != found->label) {
        return "entry " + parts[0] + " is " + offset + " " + modCore::quoted(found->label) + " in the catalogue, not " +
               modCore::shownText(parts[1]) + " " + modCore::quoted(parts[2]);
    }
    const std::string& file = parts[3];
    if (file.empty() || file == "." || file == ".." || file.find('/') != std::string::npos ||
        file.find('\0') != std::string::npos) {
        return modCore::quoted(file) + " is not the name of a file in the folder";
    }
    // Stored only after every check has passed, so a refused line leaves entry as it was.
    entry.sprite = found->index;
    entry.file = file;
    return {};
}

}  // namespace

std::string spriteFileName(const rom::CatalogueEntry& entry, const formats::image::ImageFormat& format)
{
    // The width is the digit count of the last index: with 40 entries the last is 39, so the width
    // is 2 and index 3 becomes "03". The min keeps the unsigned subtraction from wrapping below
    // zero.
    const std::size_t width = std::to_string(rom::catalogue().size() - 1).size();
    std::string name = std::to_string(entry.index);
    name.insert(0, width - std::min(width, name.size()), '0');
    // A hyphen is owed, not written, until the next letter or digit comes. It starts as owed to
    // part the index from the label, so "Hero  Walking!" adds "-hero-walking": the two spaces give
    // one hyphen and the closing mark gives none.
    bool hyphen = true;
    for (const char c : labelWithoutIndex(entry.label)) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (letterOrDigit) {
            if (hyphen) {
                name += '-';
            }
            name += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        hyphen = !letterOrDigit;
    }
    return name + "." + std::string(format.extensions.front());
}

std::string manifestText(const std::optional<FourColours>& palette, const formats::image::ImageFormat& format)
{
    std::string text = "# brimvale-sprite sprite folder: index, base offset, label, file name (tab-separated)\n";
    if (palette) {
        text += std::string(kPaletteField);
        for (const formats::Argb colour : *palette) {
            text += '\t' + hexColour(colour);
        }
        text += '\n';
    }
    for (const rom::CatalogueEntry& entry : rom::catalogue()) {
        // The field order and the offset's text form must stay in step with takeLine, which
        // refuses a line that differs in either.
        text += std::to_string(entry.index) + '\t' + modCore::addressLabelText(entry.baseOffset) + '\t' +
                std::string(entry.label) + '\t' + spriteFileName(entry, format) + '\n';
    }
    return text;
}

std::string inFolder(const std::string& folder, std::string_view name)
{
    // A folder given as "sprites/" or "/" gets no second slash.
    if (!folder.empty() && folder.back() == '/') {
        return folder + std::string(name);
    }
    return folder + '/' + std::string(name);
}

Manifest readManifest(const std::string& folder)
{
    const std::string path = inFolder(folder, kManifestName);
    // A missing manifest passes this check, so it is the read below that has to report it.
    if (std::string problem = folderFileProblem(path); !problem.empty()) {
        Manifest manifest;
        manifest.problem = problem;
        return manifest;
    }
    files::Bytes bytes;
    const files::FileResult read =
        files::readWholeFile(path, kMostManifestBytes, bytes, [](std::span<const std::uint8_t>) { return true; });
    if (!read) {
        Manifest manifest;
        manifest.problem = files::describe(read);
        return manifest;
    }
    // The view points into bytes, which end with this function. That is sound because
    // manifestFromText copies the text before it splits it, and the entries own their strings.
    return manifestFromText(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Manifest manifestFromText(const std::string& path, std::string_view bytes)
{
    Manifest manifest;
    // An editor may save the manifest with a byte order mark in front.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.starts_with(kByteOrderMark)) {
        bytes.remove_prefix(kByteOrderMark.size());
    }
    std::istringstream lines{std::string(bytes)};
    // One flag per catalogue entry, looked up by sprite number, so the catalogue's indices must
    // run from 0 to its size less one.
    std::vector<bool> seen(rom::catalogue().size(), false);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        // Counted before blank and comment lines are passed over, so the number in a message is
        // the line's place in the file.
        ++number;
        // getline cuts at the line feed only. A carriage return left from a Windows line ending
        // would otherwise become part of the file name, and would make a blank line look filled.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::vector<std::string> parts = fields(line);
        std::string problem;
        if (parts[0] == kPaletteField) {
            FourColours palette{};
            // Parsed into a local first, so a bad or second palette line never overwrites the one
            // in the manifest. A problem found here skips takeLine and goes to the shared refusal
            // below.
            problem = manifest.palette ? "the palette stands on an earlier line already" : takePalette(parts, palette);
            if (problem.empty()) {
                manifest.palette = palette;
                continue;
            }
        }
        ManifestEntry entry;
        if (problem.empty()) {
            problem = takeLine(parts, entry);
        }
        // The order of the tests matters: entry.sprite is still its default 0 when an earlier
        // problem stands, and would name the wrong entry.
        if (problem.empty() && seen[static_cast<std::size_t>(entry.sprite)]) {
            problem = "entry " + std::to_string(entry.sprite) + " stands on an earlier line already";
        }
        if (!problem.empty()) {
            manifest.problem = modCore::quoted(path) + " line " + std::to_string(number) + ": " + problem + ".";
            // Drops what earlier lines gave, so a refused manifest cannot be used in part.
            manifest.entries.clear();
            manifest.palette.reset();
            return manifest;
        }
        seen[static_cast<std::size_t>(entry.sprite)] = true;
        manifest.entries.push_back(std::move(entry));
    }
    if (manifest.entries.empty()) {
        manifest.problem = modCore::quoted(path) + " names no sprite.";
    }
    return manifest;
}

std::string folderFileProblem(const std::string& path)
{
    files::FileStatus status;
    if (const int error = files::lookAtEntry(path, status); error != 0) {
        // Nothing at the path is no problem here, since a new file may take the name; other errors
        // are told.
        return files::openFailure(error) == files::OpenFailure::NotFound
                   ? std::string()
                   : modCore::quoted(path) + " could not be looked at: " + files::errorText(error) + ".";
    }
    if (status.kind == files::FileKind::Regular) {
        return {};
    }
    const bool device = status.kind == files::FileKind::CharacterDevice ||
                        status.kind == files::FileKind::BlockDevice || status.kind == files::FileKind::Other;
    // kindText says "not a regular file" for Other, which would stand twice in the sentence below,
    // so that kind is called a device too.
    const std::string named = device ? "a device" : files::kindText(status.kind);
    return modCore::quoted(path) + " is " + named + ", not a regular file; the folder's files must be regular files.";
}

}  // namespace exchange
