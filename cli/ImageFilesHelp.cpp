#include "cli/ImageFilesHelp.h"

namespace cli {

std::string asepriteReadingHelp()
{
    return "An image whose name ends in .aseprite or .ase is read as an Aseprite file:\n"
           "its frames as they look, one frame of the file a frame of the sprite (six\n"
           "frames; with --frame K, frame K of six or the only one). The visible layers\n"
           "are composed bottom to top, cels where they stand and linked cels as the\n"
           "cel they repeat; indexed, grayscale and RGBA files are read, and the frames\n"
           "are then read as one 16x96 image, its pixels as above. A layer of another\n"
           "blend mode than normal or an opacity below full that changes a pixel, a\n"
           "shown tilemap layer, and a frame count or canvas size that fits no sprite\n"
           "are refused with their place.\n";
}

}  // namespace cli
