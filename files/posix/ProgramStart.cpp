/*
 * Copies the arguments, argv[0] included, byte for byte into owned strings.
 */
#include "files/ProgramStart.h"

namespace files {

std::vector<std::string> startProgram(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace files
