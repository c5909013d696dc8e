#include "HelpText.h"

#include "CommandTable.h"

#include <algorithm>

namespace cli {

std::string synopsis(const Command& command)
{
    std::string text(command.name);
    for (const Operand& operand : command.operands) {
        text += ' ';
        text += operand.name;
    }
    for (const Option& option : command.options) {
        text += " [" + std::string(option.name) + (option.valueName.empty() ? "" : " ") +
                std::string(option.valueName) + ']';
    }
    return text;
}

std::string commandNames(std::string_view lastJoin)
{
    const auto commands = commandTable();
    std::string text;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (i > 0) {
            text += i + 1 == commands.size() ? " " + std::string(lastJoin) + " " : ", ";
        }
        text += commands[i]->name;
    }
    return text;
}

std::string toolHelp()
{
    std::size_t width = 0;
    for (const Command* command : commandTable()) {
        width = std::max(width, synopsis(*command).size());
    }
    std::string text = "Usage: " + std::string(kProgram) +
                       " COMMAND [ARGUMENTS]\n"
                       "Lists the sprite catalogue, and exports and imports a Game Boy ROM image's\n"
                       "16x16 sprites as PNG images, one sprite or a whole folder at a time; shows\n"
                       "and fixes the ROM's header checksums, compares two ROMs, and makes and\n"
                       "applies IPS patches.\n"
                       "\n"
                       "Commands:\n";
    for (const Command* command : commandTable()) {
        const std::string line = synopsis(*command);
        text += "  " + line + std::string(width - line.size() + 2, ' ') + std::string(command->summary) + '\n';
    }
    text += "\n"
            "Options may stand anywhere after the command, as \"--frame K\" or \"--frame=K\";\n"
            "\"--\" ends the options. \"-\" as an image file is standard input or output.\n"
            "Run \"" + std::string(kProgram) + " COMMAND --help\" for more about a command.\n"
            "Exit status: 0 on success, 1 on an error, 2 on wrong usage; diff has its own\n"
            "(0 equal, 1 different, 2 trouble), as cmp has.\n";
    return text;
}

std::string commandHelp(const Command& command)
{
    return "Usage: " + std::string(kProgram) + ' ' + synopsis(command) + '\n' + command.details();
}

}  // namespace cli
