#pragma once

#include "files/FolderLock.h"

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cli {

struct Invocation;

// What an operand must be. A catalogue index is checked against the
// catalogue while the command line is read; any other operand is a text,
// most often a file name, taken byte for byte.
enum class OperandKind { Text, Sprite };

struct Operand {
    std::string_view name;  // as usage and help show it: ROM, SPRITE, OUT.png
    OperandKind kind = OperandKind::Text;
};

// An option that may stand anywhere after the command: a flag alone, or
// one with a value as "--name VALUE" or "--name=VALUE". A frame number is
// checked while the command line is read; any other value is a text, taken
// byte for byte.
enum class OptionKind { Frame, Flag, Text };

struct Option {
    std::string_view name;       // "--frame"
    std::string_view valueName;  // "K"; empty for a flag
    OptionKind kind = OptionKind::Frame;
    // For a text option that takes only some texts (a number in a range, a
    // list): why the value cannot be taken, or empty. Checked while the
    // command line is read, so that a bad value is wrong usage.
    std::string (*check)(std::string_view value) = nullptr;
};

constexpr int kExitSuccess = 0;
constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

// How a command ends: its exit status and, unless it succeeded, one sentence
// naming the file that says what went wrong and what was left as it was.
struct [[nodiscard]] Outcome {
    int status = kExitSuccess;
    std::string message;
    // What the command wrote to files, in one sentence, for when its own
    // output then cannot be written: the user is told what went in anyway.
    std::string written;
};

// The outcomes every command returns: success, with what it wrote to files
// when it wrote any; an error, with its sentence; wrong usage, with what is
// wrong with the command line.
Outcome succeeded(std::string written = {});
Outcome failed(std::string message);
Outcome usageError(std::string message);

// One command of the tool: everything that parsing, usage errors, help and
// dispatch need to know of it. Each command's file defines its own.
struct Command {
    std::string_view name;
    std::vector<Operand> operands;
    std::vector<Option> options;
    std::string_view summary;  // one line in the tool's help
    std::string (*details)();  // the command's help after its usage line
    Outcome (*run)(const Invocation& invocation, std::ostream& out);
    // The exit status when the command's own output cannot be written.
    int outputFaultStatus = kExitError;
};

// What the command line asks for. For Run, the command and its operands are
// set; for Help, text is the help to print; for Usage, text says what is
// wrong with the command line.
struct Invocation {
    enum class Kind { Run, Help, Usage };

    Kind kind = Kind::Usage;
    const Command* command = nullptr;
    std::vector<std::string> operands;  // in the order of command->operands
    int sprite = 0;                     // the SPRITE operand, for a command that has one
    std::optional<int> frame;           // --frame K; without it the whole sprite
    std::vector<std::pair<std::string_view, std::string>> options;  // flags and texts given, by name
    std::string text;
    // How long import-all and export-all wait for another run to let go of
    // their folder. No argument sets it; a test shortens it to see the wait
    // run out.
    std::chrono::milliseconds folderLockWait = files::kFolderLockWait;

    // The operand of that name; the command must have it.
    const std::string& operand(std::string_view name) const;

    // Whether the option was given, and the value of a text option.
    bool has(std::string_view option) const;
    std::optional<std::string> value(std::string_view option) const;
};

}  // namespace cli
