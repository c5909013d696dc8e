#pragma once

#include "formats/Colour.h"
#include "formats/Refusal.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace formats::palette {

// One colour of a palette file, with where in the file it stands, as
// messages name it: "line 5", "item 2", "byte 16".
struct Entry {
    Argb colour = 0;
    std::string origin;
};

// Every colour of a palette file in file order, or why the file gives none.
// A refusal names the place ("line 3", "byte 772") and the reason, without
// the file's name, which the caller puts before it: "\"game.act\", byte 772:
// an ACT file is 768 or 772 bytes, not 775". A reader checks the whole file
// even past the colours a caller uses, so that a damaged file is never half
// taken, and allocates nothing that a count in the file claims before the
// file shows that many bytes.
struct [[nodiscard]] PaletteRead {
    std::vector<Entry> entries;
    Refusal refusal;  // refuses nothing when the file was read
    // How a message on too few colours names the file's end: "ends at line
    // 5 with" for a text; empty for "holds".
    std::string ending;

    bool ok() const { return !refusal; }
};

// One palette file format: a row of the table in PaletteFormats.h, which
// says everything the format can do. A file whose name ends in one of the
// extensions is of that format; when several rows list the extension
// (".pal"), the content chooses among them. Any other file is taken by the
// first row that is recognised by content and whose recognises() says yes.
struct PaletteFormat {
    std::string_view name;                     // "Adobe Color Table"
    std::string_view formatName;               // what --format and --palette NAME:FILE take: "act"
    std::vector<std::string_view> extensions;  // lower case, with the dot: ".act"
    std::string_view example;                  // for the help: "game.act"
    std::string_view description;              // one sentence for the help
    PaletteRead (*read)(std::span<const std::uint8_t> bytes);
    // Whether a file of no extension of the row's can be taken for one of
    // the format by its content, through recognises; when not, only a name
    // says so, and recognises is not set.
    bool recognisedByContent = false;
    bool (*recognises)(std::span<const std::uint8_t> bytes) = nullptr;
    // Whether the format is written, through write: the colours as a file
    // of the format, with the title and each colour's name (names has one
    // per colour) where the format has a place for them; a format that is
    // read only does not set write.
    bool writes = false;
    std::vector<std::uint8_t> (*write)(std::span<const Argb> colours, std::span<const std::string> names,
                                       std::string_view title) = nullptr;
    // What a written file keeps of the colours: the bits a channel (8, or 5
    // for the Game Boy formats, each rounded to the nearest), and how many
    // colours at most (0 for any number).
    int channelBits = 8;
    std::size_t mostColours = 0;
};

}  // namespace formats::palette
