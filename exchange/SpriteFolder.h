#pragma once

#include "exchange/DisplayColours.h"
#include "formats/image/ImageFormat.h"
#include "formats/image/ImageFormats.h"
#include "rom/Catalogue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

// A folder of sprite images, as export-all writes it and import-all reads
// it: one image per catalogue entry, all of one format, and a manifest of
// them.
constexpr std::string_view kManifestName = "manifest.txt";

// "00-hero-walking.png": the index, padded so that the names sort in
// catalogue order, then the label without its index, in lower case, with a
// hyphen for each run of other characters than letters and digits, and the
// first extension of the format (the default image format unless given).
std::string spriteFileName(const rom::CatalogueEntry& entry,
                           const formats::image::ImageFormat& format = *formats::image::imageFormats().front());

// The manifest of a folder that holds every entry's image: a comment line,
// a line "palette" and the four colours when the images are in a palette of
// the user's, then one line per entry with its index, base offset, label and
// file name, separated by tabs; the files are of the format given.
std::string manifestText(const std::optional<FourColours>& palette = std::nullopt,
                         const formats::image::ImageFormat& format = *formats::image::imageFormats().front());

// One line of a manifest that was read.
struct ManifestEntry {
    int sprite = 0;
    std::string file;  // a name inside the folder
};

struct [[nodiscard]] Manifest {
    std::vector<ManifestEntry> entries;  // in the order of the lines
    std::optional<FourColours> palette;  // the colours the images were written in, when recorded
    std::string problem;                 // empty when it was read
};

// Reads the folder's manifest. Every line must name a catalogue entry by its
// index, base offset and label as the catalogue has them, and a file in the
// folder itself; blank lines and lines that start with "#" are passed over.
// An entry may be left out, but none may stand twice. A palette line must
// give four different colours, and may stand once. A manifest that is not a
// regular file (a link, a FIFO) is refused without being opened.
Manifest readManifest(const std::string& folder);

// The same for a manifest's bytes already read; path names it in messages.
Manifest manifestFromText(const std::string& path, std::string_view bytes);

// Why the folder's file at path may not be read or replaced: it is a link,
// a FIFO, a device, a socket or a folder, or it could not be looked at. Empty
// for a regular file and for no file at all. Only the name is looked at, never opened, so a FIFO does
// not block and a link is not followed out of the folder.
std::string folderFileProblem(const std::string& path);

// folder/name.
std::string inFolder(const std::string& folder, std::string_view name);

}  // namespace exchange
