/*
 * Turns the words after the program name into an Invocation: a command to run with its values, a
 * text to print, or a usage error. parseArguments settles help, version and the command name
 * first, then walks the remaining words once, sorting them into options, whose values takeOption
 * stores, and operands. The operands are counted and checked after the walk, because options may
 * stand between them. The checking helpers return an empty text for success and a sentence for a
 * problem, and the first problem found ends the parse.
 */
#include "cli/Arguments.h"

#include "cli/CommandTable.h"
#include "cli/HelpText.h"
#include "cli/NumberOption.h"
#include "core/Quoted.h"
#include "core/WholeNumber.h"
#include "rom/Catalogue.h"
#include "rom/FrameMath.h"

#include <algorithm>
#include <vector>

namespace cli {

namespace {

using modCore::quoted;

// Once this has ended the options, a second "--" is stored as an operand.
constexpr std::string_view kEndOfOptions = "--";

// Starts from a fresh Invocation, so nothing read before the mistake is carried along: command
// stays null and the operands stay empty.
Invocation usage(std::string text)
{
    Invocation invocation;
    invocation.kind = Invocation::Kind::Usage;
    invocation.text = std::move(text);
    return invocation;
}

Invocation help(std::string text)
{
    Invocation invocation;
    invocation.kind = Invocation::Kind::Help;
    invocation.text = std::move(text);
    return invocation;
}

bool isHelp(std::string_view argument)
{
    return argument == "--help" || argument == "-h";
}

// A number with a minus sign is an operand that is refused, not an option,
// so that "-1" is answered with what the number must be.
bool looksLikeOption(std::string_view argument)
{
    // A lone "-" is too short to be an option and becomes an operand. "--" does pass here, and the
    // loop in parseArguments picks it out before looking up a name.
    return argument.size() > 1 && argument.front() == '-' && !modCore::wholeNumberValue(argument.substr(1));
}

int lastSprite()
{
    // The cast comes before the subtraction to keep it signed: 68 entries give 67, and an empty
    // catalogue gives -1, which leaves no index in range.
    return static_cast<int>(rom::catalogue().size()) - 1;
}

// The result points into the command's own options, so it lives as long as the command; null means
// the command has no such option.
const Option* optionNamed(const Command& command, std::string_view name)
{
    const auto found = std::find_if(command.options.begin(), command.options.end(),
                                    [name](const Option& option) { return option.name == name; });
    return found == command.options.end() ? nullptr : &*found;
}

// Lets parseArguments tell an option given to the wrong command from one that no command knows.
bool anyCommandHas(std::string_view option)
{
    const auto commands = commandTable();
    return std::any_of(commands.begin(), commands.end(),
                       [option](const Command* command) { return optionNamed(*command, option) != nullptr; });
}

// Joins the names as a sentence does: ROM, SPRITE and OUT.png become "ROM, SPRITE and OUT.png",
// and two names are joined by " and " alone.
std::string operandList(const Command& command)
{
    std::string text;
    for (std::size_t i = 0; i < command.operands.size(); ++i) {
        if (i > 0) {
            text += i + 1 == command.operands.size() ? " and " : ", ";
        }
        text += command.operands[i].name;
    }
    return text;
}

// Empty when value is a good value of the option; it is then stored.
std::string takeOption(const Option& option, std::string_view value, Invocation& invocation)
{
    switch (option.kind) {
    case OptionKind::Frame:
        // A frame number goes to its own field and not into options, so Invocation::has and value
        // do not find it.
        if (const std::optional<std::int64_t> frame = wholeNumber(value, 0, rom::kLastFrame)) {
            invocation.frame = static_cast<int>(*frame);
            return {};
        }
        return numberProblem(option.name, value, 0, rom::kLastFrame, "a frame number");
    case OptionKind::Text:
        // An empty file name or palette is a slip of the command line, not
        // something to look for on the disk.
        if (value.empty()) {
            return std::string(option.name) + " needs a value " + std::string(option.valueName) +
                   ", not an empty one";
        }
        if (option.check != nullptr) {
            if (std::string problem = option.check(value); !problem.empty()) {
                return problem;
            }
        }
        // The stored name is a view of the option's row, not of the command line; the value is
        // copied.
        invocation.options.emplace_back(option.name, std::string(value));
        return {};
    // parseArguments stores flags itself and calls this for options with a value.
    case OptionKind::Flag:
        break;
    }
    return std::string(option.name) + " takes no value";
}

std::string optionNeedsValue(const Option& option)
{
    switch (option.kind) {
    case OptionKind::Frame:
        return std::string(option.name) + " needs a frame number " + std::string(option.valueName) + " from 0 to " +
               std::to_string(rom::kLastFrame);
    case OptionKind::Text:
    case OptionKind::Flag:
        break;
    }
    return std::string(option.name) + " needs a value " + std::string(option.valueName);
}

// Empty when every operand is of its kind; the sprite is then stored.
std::string takeOperands(const Command& command, Invocation& invocation)
{
    for (std::size_t i = 0; i < command.operands.size(); ++i) {
        const Operand& operand = command.operands[i];
        if (operand.kind != OperandKind::Sprite) {
            continue;
        }
        // Operands are matched to their descriptions by position, so the caller must have checked
        // that both lists are equally long. A text such as "-1" also arrives here and is refused
        // as a number out of place.
        const std::optional<std::int64_t> sprite = wholeNumber(invocation.operands[i], 0, lastSprite());
        if (!sprite) {
            return numberProblem(operand.name, invocation.operands[i], 0, lastSprite(), "a catalogue index");
        }
        invocation.sprite = static_cast<int>(*sprite);
    }
    return {};
}

}  // namespace

Invocation parseArguments(std::span<const std::string_view> arguments)
{
    if (arguments.empty()) {
        return usage("a command is needed: " + commandNames("or"));
    }
    if (isHelp(arguments.front())) {
        return help(toolHelp());
    }
    // The version travels as kind Help, since that kind carries a text to print. It is recognised
    // only in place of a command.
    if (arguments.front() == "--version") {
        return help(versionText());
    }
    const Command* command = commandNamed(arguments.front());
    if (command == nullptr) {
        return usage("unknown command " + quoted(arguments.front()) + "; the commands are " + commandNames("and"));
    }

    // Help is looked for before the remaining words are read, so it wins over any mistake among
    // them, even where "--help" stands in the place of an option's value. After "--" it is an
    // operand.
    const auto rest = arguments.subspan(1);
    const auto optionsEnd = std::find(rest.begin(), rest.end(), kEndOfOptions);
    if (std::any_of(rest.begin(), optionsEnd, isHelp)) {
        return help(commandHelp(*command));
    }

    Invocation invocation;
    invocation.kind = Invocation::Kind::Run;
    invocation.command = command;
    // Frame numbers and other options are stored in different places, so this one list is what
    // finds repeats of either.
    std::vector<std::string_view> seen;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::string_view argument = rest[i];
        if (optionsEnded || !looksLikeOption(argument)) {
            invocation.operands.emplace_back(argument);
            continue;
        }
        if (argument == kEndOfOptions) {
            optionsEnded = true;
            continue;
        }
        // Only the first "=" splits, so "--name=a=b" has the value "a=b". Without one, equals is
        // npos and the name is the whole argument.
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        const Option* option = optionNamed(*command, name);
        if (option == nullptr) {
            if (name.starts_with("--") && anyCommandHas(name)) {
                return usage(std::string(command->name) + " takes no " + std::string(name));
            }
            return usage("unknown option " + quoted(argument));
        }
        // The table's name is compared, so "--frame 1 --frame=2" is refused instead of the later
        // value winning.
        if (std::find(seen.begin(), seen.end(), option->name) != seen.end()) {
            return usage(std::string(option->name) + " is given more than once");
        }
        seen.push_back(option->name);
        if (option->kind == OptionKind::Flag) {
            if (equals != std::string_view::npos) {
                return usage(std::string(option->name) + " takes no value");
            }
            // The empty text marks the flag as given, which is what Invocation::has looks for.
            invocation.options.emplace_back(option->name, std::string());
            continue;
        }
        std::string_view value;
        if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < rest.size()) {
            // The next word is the value whatever it looks like, so "--delay -5" hands "-5" to the
            // option's check. Advancing i keeps the loop from reading it again as an operand.
            value = rest[++i];
        } else {
            return usage(optionNeedsValue(*option));
        }
        if (std::string problem = takeOption(*option, value, invocation); !problem.empty()) {
            return usage(std::move(problem));
        }
    }

    const std::size_t given = invocation.operands.size();
    // Handled apart from the count below, where operandList would have no names to show.
    if (command->operands.empty() && given > 0) {
        return usage(std::string(command->name) + " takes no arguments, but was given " +
                     quoted(invocation.operands.front()));
    }
    if (given != command->operands.size()) {
        return usage(std::string(command->name) + " needs " + operandList(*command) + ", but was given " +
                     std::to_string(given) + " argument" + (given == 1 ? "" : "s"));
    }
    // Must follow the count check, as takeOperands indexes the given operands by the command's own
    // list.
    if (std::string problem = takeOperands(*command, invocation); !problem.empty()) {
        return usage(std::move(problem));
    }
    return invocation;
}

}  // namespace cli
