#include "HelpText.h"

namespace cli {

const std::string_view kToolHelp =
    "Usage: brimvale-sprite COMMAND [ARGUMENTS]\n"
    "Lists the sprite catalogue, and exports and imports a Game Boy ROM image's\n"
    "16x16 sprites as PNG images.\n"
    "\n"
    "Commands:\n"
    "  list                                   print the catalogue\n"
    "  export ROM SPRITE OUT.png [--frame K]  write a sprite's frames as a PNG image\n"
    "  import ROM SPRITE IN.png [--frame K]   write a PNG image's pixels into the ROM\n"
    "\n"
    "Run \"brimvale-sprite COMMAND --help\" for more about a command.\n"
    "Exit status: 0 on success, 1 on an error, 2 on wrong usage.\n";

namespace {

constexpr std::string_view kListHelp =
    "Usage: brimvale-sprite list\n"
    "Prints the 68 catalogue entries, one a line: the index, a tab, the base\n"
    "offset of the sprite's frame 0 in the ROM (0x and six hexadecimal digits),\n"
    "a tab and the label.\n";

constexpr std::string_view kExportHelp =
    "Usage: brimvale-sprite export ROM SPRITE OUT.png [--frame K]\n"
    "Writes the six frames of catalogue entry SPRITE (0 to 67) as one 16x96\n"
    "image, frame 0 at the top; with --frame K (0 to 5) only that frame, 16x16.\n"
    "The image has a palette of four colours, the editor's default display\n"
    "colours, and each pixel's value is its two-bit colour index:\n"
    "  0 #FFFFFF  1 #FFC080  2 #FF0000  3 #000000\n"
    "The ROM is only read. OUT.png is replaced as a whole or not at all.\n";

constexpr std::string_view kImportHelp =
    "Usage: brimvale-sprite import ROM SPRITE IN.png [--frame K]\n"
    "Writes a 16x96 image into all six frames of catalogue entry SPRITE\n"
    "(0 to 67), or with --frame K (0 to 5) a 16x16 image into frame K, in place.\n"
    "A palette image with at most four colours gives each pixel its palette\n"
    "index. In any other image each pixel must be one of the display colours\n"
    "#FFFFFF, #FFC080, #FF0000, #000000 (indices 0 to 3), one of the greys\n"
    "#FFFFFF, #AAAAAA, #555555, #000000 (brightest is 0), or fully transparent\n"
    "(index 0). Anything else is refused and nothing is written; otherwise\n"
    "exactly the sprite's or frame's bytes change, flushed before success.\n";

}  // namespace

std::string_view commandHelp(Command command)
{
    switch (command) {
    case Command::List:
        return kListHelp;
    case Command::Export:
        return kExportHelp;
    case Command::Import:
        return kImportHelp;
    }
    return kToolHelp;
}

}  // namespace cli
