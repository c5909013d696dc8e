#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cli {

enum class Command { List, Export, Import };

// What the command line asks for. For Run, the fields of the command are
// set; for Help, text is the help to print; for Usage, text says what is
// wrong with the command line.
struct Invocation {
    enum class Kind { Run, Help, Usage };

    Kind kind = Kind::Usage;
    Command command = Command::List;
    std::string romPath;
    int sprite = 0;
    std::string imagePath;
    std::optional<int> frame;  // --frame K; without it the whole sprite
    std::string text;
};

// Reads the arguments that follow the program name. SPRITE and K are plain
// decimal digits within the catalogue's and a sprite's range; "--frame K"
// may stand anywhere after the command, and "--help" anywhere asks for help.
Invocation parseArguments(std::span<const std::string_view> arguments);

}  // namespace cli
