/*
 * Names the PNG files of a sprite folder, and writes and reads the manifest that ties each file to
 * a catalogue entry. Writer and reader share one line form: four fields separated by tabs. Reading
 * goes from readManifest to manifestFromText, which splits each line with fields and has takeLine
 * compare it with the catalogue. The first bad line ends the reading with a problem and no
 * entries, so a caller gets a whole manifest or none.
 */
#include "SpriteFolder.h"

#include "FrameLabels.h"
#include "Quoted.h"
#include "WholeFile.h"

#include <algorithm>
#include <sstream>

namespace cli {

namespace {

// A manifest of the whole catalogue is a few kilobytes.
constexpr std::size_t kMostManifestBytes = 1024 * 1024;

// Cuts up to and including the first hyphen only: "03-oak-tree" would give "oak-tree". A label
// without a hyphen is kept whole.
std::string labelWithoutIndex(std::string_view label)
{
    const std::size_t hyphen = label.find('-');
    return std::string(hyphen == std::string_view::npos ? label : label.substr(hyphen + 1));
}

// Empty fields are kept, so a doubled or trailing tab raises the count, and takeLine refuses the
// line instead of reading shifted columns.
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

// Empty when the line's four fields name a catalogue entry and a file in the
// folder; the entry is then stored.
std::string takeLine(const std::vector<std::string>& parts, ManifestEntry& entry)
{
    if (parts.size() != 4) {
        return "it has " + std::to_string(parts.size()) +
               " fields; a line needs 4, separated by tabs: index, base offset, label and file name";
    }
    const auto catalogue = rom::catalogue();
    const auto found = std::find_if(catalogue.begin(), catalogue.end(), [&parts](const rom::CatalogueEntry& known) {
        // Compared as text, so "07" or "+7" does not match index 7, and no number has to be parsed
        // or checked for overflow.
        return std::to_string(known.index) == parts[0];
    });
    if (found == catalogue.end()) {
        return "the index " + modCore::quoted(parts[0]) + " is not a catalogue index from 0 to " +
               std::to_string(catalogue.size() - 1);
    }
    const std::string offset = modCore::addressLabelText(found->baseOffset);
    // The index alone picks the entry. The other two fields must agree with it exactly, so a line
    // with just its index changed is refused rather than tied to another sprite.
    if (parts[1] != offset || parts[2] != found->label) {
        return "entry " + parts[0] + " is " + offset + " " + modCore::quoted(found->label) + " in the catalogue, not " +
               modCore::shownText(parts[1]) + " " + modCore::quoted(parts[2]);
    }
    const std::string& file = parts[3];
    // A slash could lead out of the folder, and "." and ".." name directories; what passes is a
    // single name for inFolder to join.
    if (file.empty() || file == "." || file == ".." || file.find('/') != std::string::npos) {
        return modCore::quoted(file) + " is not the name of a file in the folder";
    }
    entry.sprite = found->index;
    entry.file = file;
    return {};
}

}  // namespace

std::string spriteFileName(const rom::CatalogueEntry& entry)
{
    // As many digits as the highest index has: with 120 entries that is 119, so entry 7 becomes
    // "007" and the files sort in catalogue order.
    const std::size_t width = std::to_string(rom::catalogue().size() - 1).size();
    std::string name = std::to_string(entry.index);
    name.insert(0, width - std::min(width, name.size()), '0');
    // True while a separator is due before the next letter or digit. It starts true to part the
    // number from the label; a run of other characters gives one hyphen, and a run at the end
    // gives none. With two digits, entry 7 labelled "07-Oak  Tree!" would become
    // "07-oak-tree.png".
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
    return name + ".png";
}

std::string manifestText()
{
    // The leading '#' makes manifestFromText skip this line when the text is read back.
    std::string text = "# brimvale-sprite sprite folder: index, base offset, label, file name (tab-separated)\n";
    for (const rom::CatalogueEntry& entry : rom::catalogue()) {
        text += std::to_string(entry.index) + '\t' + modCore::addressLabelText(entry.baseOffset) + '\t' +
                std::string(entry.label) + '\t' + spriteFileName(entry) + '\n';
    }
    return text;
}

std::string inFolder(const std::string& folder, std::string_view name)
{
    if (!folder.empty() && folder.back() == '/') {
        return folder + std::string(name);
    }
    return folder + '/' + std::string(name);
}

Manifest readManifest(const std::string& folder)
{
    const std::string path = inFolder(folder, kManifestName);
    std::vector<std::uint8_t> bytes;
    const rom::WholeFileResult read =
        rom::readWholeFile(path, kMostManifestBytes, bytes, [](std::span<const std::uint8_t>) { return true; });
    if (!read) {
        Manifest manifest;
        manifest.problem = rom::describe(read);
        return manifest;
    }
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
    std::vector<bool> seen(rom::catalogue().size(), false);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        // Counted before blank lines and comments are skipped, so that messages give the line
        // number an editor shows.
        ++number;
        // getline leaves the '\r' of a CRLF line end, which would otherwise become part of the
        // file name.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        ManifestEntry entry;
        std::string problem = takeLine(fields(line), entry);
        // The problem must be tested first: takeLine sets entry.sprite only when it accepts the
        // line.
        if (problem.empty() && seen[static_cast<std::size_t>(entry.sprite)]) {
            problem = "entry " + std::to_string(entry.sprite) + " stands on an earlier line already";
        }
        if (!problem.empty()) {
            manifest.problem = modCore::quoted(path) + " line " + std::to_string(number) + ": " + problem + ".";
            manifest.entries.clear();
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

}  // namespace cli
