#include "Arguments.h"

#include "Catalogue.h"
#include "FrameMath.h"
#include "HelpText.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace cli {

namespace {

constexpr std::string_view kFrameOption = "--frame";

Invocation usage(std::string text)
{
    Invocation invocation;
    invocation.kind = Invocation::Kind::Usage;
    invocation.text = std::move(text);
    return invocation;
}

Invocation help(std::string_view text)
{
    Invocation invocation;
    invocation.kind = Invocation::Kind::Help;
    invocation.text = std::string(text);
    return invocation;
}

bool isHelp(std::string_view argument)
{
    return argument == "--help" || argument == "-h";
}

std::string quoted(std::string_view text)
{
    return '"' + std::string(text) + '"';
}

// Digits only, so that "+3", " 3", "3.0" and "0x3" are refused rather than
// read as something the user may not have meant.
std::optional<int> plainNumber(std::string_view text, int highest)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > highest) {
        return std::nullopt;
    }
    return value;
}

std::optional<Command> commandNamed(std::string_view name)
{
    if (name == "list") {
        return Command::List;
    }
    if (name == "export") {
        return Command::Export;
    }
    if (name == "import") {
        return Command::Import;
    }
    return std::nullopt;
}

}  // namespace

Invocation parseArguments(std::span<const std::string_view> arguments)
{
    if (arguments.empty()) {
        return usage("a command is needed: list, export or import");
    }
    if (isHelp(arguments.front())) {
        return help(kToolHelp);
    }
    const std::optional<Command> command = commandNamed(arguments.front());
    if (!command) {
        return usage("unknown command " + quoted(arguments.front()) + "; the commands are list, export and import");
    }

    const auto rest = arguments.subspan(1);
    if (std::any_of(rest.begin(), rest.end(), isHelp)) {
        return help(commandHelp(*command));
    }

    std::vector<std::string_view> positional;
    std::optional<std::string_view> frameText;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::string_view argument = rest[i];
        if (argument == kFrameOption) {
            if (*command == Command::List) {
                return usage("list takes no --frame");
            }
            if (frameText) {
                return usage("--frame is given more than once");
            }
            if (i + 1 == rest.size()) {
                return usage("--frame needs a frame number K from 0 to " + std::to_string(rom::kLastFrame));
            }
            frameText = rest[++i];
        } else if (argument.size() > 1 && argument.front() == '-') {
            return usage("unknown option " + quoted(argument));
        } else {
            positional.push_back(argument);
        }
    }

    Invocation invocation;
    invocation.kind = Invocation::Kind::Run;
    invocation.command = *command;
    if (*command == Command::List) {
        if (!positional.empty()) {
            return usage("list takes no arguments, but was given " + quoted(positional.front()));
        }
        return invocation;
    }

    const std::string name = *command == Command::Export ? "export" : "import";
    const std::string image = *command == Command::Export ? "OUT.png" : "IN.png";
    if (positional.size() != 3) {
        return usage(name + " needs ROM, SPRITE and " + image + ", but was given " +
                     std::to_string(positional.size()) + " argument" + (positional.size() == 1 ? "" : "s"));
    }
    const std::optional<int> sprite = plainNumber(positional[1], rom::kCatalogueSize - 1);
    if (!sprite) {
        return usage("SPRITE must be a catalogue index from 0 to " + std::to_string(rom::kCatalogueSize - 1) +
                     ", not " + quoted(positional[1]));
    }
    if (frameText) {
        const std::optional<int> frame = plainNumber(*frameText, rom::kLastFrame);
        if (!frame) {
            return usage("K must be a frame number from 0 to " + std::to_string(rom::kLastFrame) + ", not " +
                         quoted(*frameText));
        }
        invocation.frame = frame;
    }
    invocation.romPath = std::string(positional[0]);
    invocation.sprite = *sprite;
    invocation.imagePath = std::string(positional[2]);
    return invocation;
}

}  // namespace cli
