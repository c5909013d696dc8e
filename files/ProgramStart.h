#pragma once

#include <string>
#include <vector>

namespace files {

// What each program of the tool does first: its arguments as UTF-8 text,
// the program's name first, and the standard streams made ready to carry
// bytes as they are. On Windows the command line is read as UTF-16 (argv
// holds it in the system's code page, which cannot spell every name), the
// console is told that the program writes UTF-8, and standard input and
// output carry bytes without turning line ends; elsewhere argv is UTF-8 text
// already and the streams are left as they are.
std::vector<std::string> startProgram(int argc, char** argv);

}  // namespace files
