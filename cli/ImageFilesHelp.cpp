/*
 * Holds the help paragraph on Aseprite input as one fixed text, so that the commands reading such
 * files can show the same words.
 */
#include "cli/ImageFilesHelp.h"

namespace cli {

std::string asepriteReadingHelp()
{
    // Nothing here is derived from the reader of these files, so a change in what it takes or
    // refuses needs a change of this wording too.
    return "An image whose name ends in .aseprite or .ase is read as an Aseprite file: its\n"
           "frames as they look, one frame of the file a frame of the sprite (six frames;\n"
           "with --frame K, frame K of six or the only one). The visible layers are\n"
           "composed bottom to top, cels where they stand and linked cels as the cel they\n"
           "repeat; indexed, grayscale and RGBA files are read, and the frames are then\n"
           "read as one 16x96 image, its pixels as above, a pixel or block refused named\n"
           "by its frame and its place in the frame. A layer of another blend mode than\n"
           "normal or an opacity below full that changes a pixel, a shown tilemap layer,\n"
           "and a frame count or canvas size that fits no sprite are refused with their\n"
           "place.\n";
}

}  // namespace cli
