/*
 * Puts together the words the tool says about itself: usage lines, the general help, a command's
 * own help and the version line. The commands and formats named in lists are read from their
 * tables at each call, so a new row appears there without an edit here. The name functions collect
 * views of the rows' names and pass them to joined, which makes one phrase of them; toolHelp sets
 * those phrases into its prose and adds synopsis for the list of commands. The functions return
 * strings and print nothing.
 */
#include "cli/HelpText.h"

#include "cli/CommandTable.h"
#include "cli/NumberOption.h"
#include "core/WrappedText.h"
#include "formats/image/AnimationFormats.h"
#include "formats/image/ImageFormats.h"
#include "formats/patch/PatchFormats.h"

#include <vector>

namespace cli {

// Operands come first, in the order of the row, since their places give them their meaning;
// options follow in square brackets. An option with an empty valueName gets no space and no value,
// so one stands as "[--flag]" and the other as "[--frame K]".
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

namespace {

// "a, b or c": the words with commas and, before the last, lastJoin.
std::string joined(const std::vector<std::string_view>& words, std::string_view lastJoin)
{
    // No words give an empty text, one word stands alone, and two are joined without a comma: "IPS
    // or BPS".
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The last word is tested for first, since the second branch would take it too and put a
        // comma there. Asking for i > 0 keeps a lone word, which is both first and last, from
        // starting with lastJoin.
        if (i > 0 && i + 1 == words.size()) {
            text += ' ';
            text += lastJoin;
            text += ' ';
        } else if (i > 0) {
            text += ", ";
        }
        text += words[i];
    }
    return text;
}

}  // namespace

std::string commandNames(std::string_view lastJoin)
{
    // The views point at the names in the rows; joined copies the characters into its result, so
    // nothing returned depends on this vector.
    std::vector<std::string_view> names;
    for (const Command* command : commandTable()) {
        names.push_back(command->name);
    }
    return joined(names, lastJoin);
}

std::string patchFormatNames(std::string_view lastJoin)
{
    std::vector<std::string_view> names;
    for (const formats::patch::PatchFormat* format : formats::patch::patchFormats()) {
        names.push_back(format->name);
    }
    return joined(names, lastJoin);
}

// Goes through the same rows in the same order as patchFormatNames, so the n-th option here
// belongs to the n-th name there.
std::string patchOptionNames(std::string_view lastJoin)
{
    std::vector<std::string_view> names;
    for (const formats::patch::PatchFormat* format : formats::patch::patchFormats()) {
        names.push_back(format->option);
    }
    return joined(names, lastJoin);
}

namespace {

// The joining word is fixed, unlike in the public name functions, because toolHelp is the one
// caller and its sentence needs "or".
std::string imageFormatNames()
{
    std::vector<std::string_view> names;
    for (const formats::image::ImageFormat* format : formats::image::imageFormats()) {
        names.push_back(format->name);
    }
    return joined(names, "or");
}

std::string animationNames()
{
    std::vector<std::string_view> names;
    for (const formats::image::AnimationFormat* format : formats::image::animationFormats()) {
        names.push_back(format->name);
    }
    return joined(names, "or");
}

}  // namespace

std::string toolHelp()
{
    // The paragraph with the format names goes through wrappedText, since its length changes with
    // the tables; the fixed lines around it carry their own line breaks and have to be kept narrow
    // by hand.
    std::string text = "Usage: " + std::string(kProgram) +
                       " COMMAND [ARGUMENTS]\n"
                       "       " + std::string(kProgram) + " --help | --version\n" +
                       modCore::wrappedText(
                           "Moves a Game Boy ROM image's 16x16 sprites to and from " + imageFormatNames() +
                           " images, for scripts, version control and paint programs: list prints the catalogue, "
                           "export and import move one sprite or frame, export-all and import-all the whole "
                           "catalogue through a folder, in the display colours or in a palette of the game's, which "
                           "palette shows or saves, and watch writes each save of such a folder into the ROM while "
                           "it is painted. sheet draws the catalogue as one image and preview a sprite as "
                           "an animation (" + animationNames() + "). info shows the ROM's header and its checksums, "
                           "and fix-checksum writes them; diff compares two ROMs and makes a patch of their "
                           "difference, apply writes a patched copy, and patch-info describes one (" +
                           patchFormatNames("or") + ").") +
                       "A sprite is six frames of 64 bytes from its base offset; a frame is four 8x8\n"
                       "tiles of 16 bytes (top left, top right, bottom left, bottom right), each row\n"
                       "two bytes, low bit plane first, bit 7 leftmost.\n"
                       "Commands that write change the ROM in place: work on a copy.\n"
                       "\n"
                       "Commands:\n";
    // Each command on a line of its own, its summary below it, so that the
    // list stays within a terminal's width however long a synopsis grows.
    for (const Command* command : commandTable()) {
        text += "  " + synopsis(*command) + "\n      " + std::string(command->summary) + '\n';
    }
    // numbersHelp has to end with a line break, because "Run" follows it directly. It also returns
    // a std::string, which lets the literals after it be added with +.
    text += "\n"
            "Options may stand anywhere after the command, as \"--frame K\" or \"--frame=K\";\n"
            "\"--\" ends the options. \"-\" as an image file is standard input or output.\n" +
            numbersHelp() +
            "Run \"" + std::string(kProgram) + " COMMAND --help\" for more about a command.\n"
            "Exit status: 0 on success, 1 on an error, 2 on wrong usage; diff has its own\n"
            "(0 equal, 1 different, 2 trouble), as cmp has.\n";
    return text;
}

std::string versionText()
{
    return std::string(kProgram) + " " + BRIMVALE_VERSION + "\n";
}

std::string commandHelp(const Command& command)
{
    // details is called when the help is asked for, and its text begins on the line right below
    // the usage line.
    return "Usage: " + std::string(kProgram) + ' ' + synopsis(command) + '\n' + command.details();
}

}  // namespace cli
