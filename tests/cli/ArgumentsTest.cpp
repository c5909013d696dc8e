/*
 * Checks how a command line is parsed, using tables of argument lists that each carry the outcome
 * expected. One test holds lists that must come back as a command to run, one those that must give
 * help, and one those that must be refused with a complaint. Each test passes its rows through the
 * same small helper and checks the invocation's kind before the fields that go with that kind.
 */
#include "cli/Arguments.h"

#include "formats/patch/PatchFormats.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {
namespace {

// A list starts at the command, with no program name before it, so an empty list stands for the
// tool run without arguments.
Invocation parse(const std::vector<std::string_view>& arguments)
{
    return parseArguments(arguments);
}

// One accepted command line and what it must parse to. The operands are expected as they were
// typed, without the options and their values, while sprite and frame are the numbers read from
// the text. A command without a SPRITE operand leaves sprite at 0, and frame is empty when no
// --frame was given, which is not the same as frame 0.
struct RunCase {
    std::vector<std::string_view> arguments;
    std::string_view command;
    std::vector<std::string> operands;
    int sprite;
    std::optional<int> frame;
};

TEST(ParseArguments, ReadsEveryCommandsArguments)
{
    // The rows vary how numbers are spelt and where options stand. Leading zeros do not mean
    // octal: "010" is sprite 10, not 8, and "007" is 7. Hexadecimal works with either case of the
    // prefix, so "0x1F" is 31 and "0X05" is 5. --frame may come before, between or after the
    // operands, with its value apart or joined by "=". A lone "-" is an operand, and only the
    // first "--" is dropped: a second one stays among the operands.
    const std::vector<RunCase> cases = {
        {{"list"}, "list", {}, 0, std::nullopt},
        {{"export", "a.gbc", "0", "out.png"}, "export", {"a.gbc", "0", "out.png"}, 0, std::nullopt},
        {{"export", "a.gbc", "67", "out.png", "--frame", "5"}, "export", {"a.gbc", "67", "out.png"}, 67, 5},
        {{"import", "--frame", "0", "a.gbc", "12", "in.png"}, "import", {"a.gbc", "12", "in.png"}, 12, 0},
        {{"import", "a.gbc", "--frame", "3", "41", "in.png"}, "import", {"a.gbc", "41", "in.png"}, 41, 3},
        {{"export", "a.gbc", "007", "out.png"}, "export", {"a.gbc", "007", "out.png"}, 7, std::nullopt},
        {{"export", "a.gbc", "0x1F", "out.png", "--frame", "0X05"}, "export", {"a.gbc", "0x1F", "out.png"}, 31, 5},
        {{"export", "a.gbc", "010", "out.png", "--frame=00"}, "export", {"a.gbc", "010", "out.png"}, 10, 0},
        {{"export", "-", "1", "-"}, "export", {"-", "1", "-"}, 1, std::nullopt},
        {{"import", "a.gbc", "1", "in.png", "--frame=4"}, "import", {"a.gbc", "1", "in.png"}, 1, 4},
        // After "--" everything is an operand, even what looks like an option.
        {{"export", "--frame=2", "--", "--a.gbc", "5", "-h"}, "export", {"--a.gbc", "5", "-h"}, 5, 2},
        {{"export", "--", "a.gbc", "5", "--"}, "export", {"a.gbc", "5", "--"}, 5, std::nullopt},
    };
    for (const RunCase& c : cases) {
        // The rows share the same assertions, so a failure names its row by printing the
        // arguments.
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const Invocation invocation = parse(c.arguments);
        // Fatal, since the fields below mean nothing for another kind; a row refused by mistake
        // prints the parser's complaint. A fatal failure leaves the whole test, so the rows after
        // it are not tried.
        ASSERT_EQ(invocation.kind, Invocation::Kind::Run) << invocation.text;
        // Must stay ahead of the name check, which follows the pointer.
        ASSERT_NE(invocation.command, nullptr);
        EXPECT_EQ(invocation.command->name, c.command);
        EXPECT_EQ(invocation.operands, c.operands);
        EXPECT_EQ(invocation.sprite, c.sprite);
        EXPECT_EQ(invocation.frame, c.frame);
    }
}

// A command line that asks for help, and the text the help must begin with. The views own nothing,
// so whatever string they look into has to outlive the table.
struct HelpCase {
    std::vector<std::string_view> arguments;
    std::string_view firstLine;
};

TEST(ParseArguments, HelpForTheToolAndEachCommand)
{
    // diff takes an option a patch format.
    std::string diffUsage = "Usage: brimvale-sprite diff ROM_A ROM_B [--json]";
    // Built from the registered formats, in their order, so that a new patch format needs no
    // change here. A format whose option is "--ips" adds " [--ips PATCH]".
    for (const formats::patch::PatchFormat* format : formats::patch::patchFormats()) {
        diffUsage += " [" + std::string(format->option) + " PATCH]";
    }
    diffUsage += "\n";
    // Help wins over mistakes elsewhere on the line: sprite 99 is out of range and diff lacks its
    // second ROM, yet both rows get their command's usage. With --help ahead of the command, the
    // general help is given instead of that command's. The diff row keeps a view of diffUsage, so
    // that string must be complete before the table is built and stay unchanged while it is used.
    const std::vector<HelpCase> cases = {
        {{"--help"}, "Usage: brimvale-sprite COMMAND [ARGUMENTS]\n"},
        {{"-h"}, "Usage: brimvale-sprite COMMAND [ARGUMENTS]\n"},
        {{"--help", "export"}, "Usage: brimvale-sprite COMMAND [ARGUMENTS]\n"},
        {{"list", "--help"}, "Usage: brimvale-sprite list [--json]\n"},
        {{"export", "--help"}, "Usage: brimvale-sprite export ROM SPRITE OUT.png [--frame K] [--palette SOURCE] [--scale N] [--delay MS]\n"},
        {{"import", "a.gbc", "99", "--help"},
         "Usage: brimvale-sprite import ROM SPRITE IN.png [--frame K] [--palette SOURCE] [--fix-checksum]\n"},
        {{"import", "-h"},
         "Usage: brimvale-sprite import ROM SPRITE IN.png [--frame K] [--palette SOURCE] [--fix-checksum]\n"},
        {{"palette", "--help"}, "Usage: brimvale-sprite palette ROM OFFSET [--out FILE] [--format NAME]\n"},
        {{"info", "--help"}, "Usage: brimvale-sprite info ROM [--json]\n"},
        {{"fix-checksum", "--help"}, "Usage: brimvale-sprite fix-checksum ROM\n"},
        {{"export-all", "--help"}, "Usage: brimvale-sprite export-all ROM DIR [--palette SOURCE] [--scale N] [--format FORMAT] [--delay MS]\n"},
        {{"import-all", "--help"}, "Usage: brimvale-sprite import-all ROM DIR [--palette SOURCE] [--fix-checksum]\n"},
        {{"diff", "a", "--ips", "p", "--help"}, diffUsage},
        {{"apply", "--help"}, "Usage: brimvale-sprite apply ROM PATCH OUT\n"},
        {{"sheet", "--help"}, "Usage: brimvale-sprite sheet ROM OUT.png [--scale N] [--palette SOURCE] [--columns C] [--json]\n"},
        {{"preview", "--help"},
         "Usage: brimvale-sprite preview ROM SPRITE OUT [--scale N] [--palette SOURCE] [--delay MS] [--frames LIST] "
         "[--format FORMAT]\n"},
    };
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const Invocation invocation = parse(c.arguments);
        ASSERT_EQ(invocation.kind, Invocation::Kind::Help);
        // Only the beginning is compared, as more help may follow. Each expected text ends in a
        // newline, so an extra option at the end of the usage line fails the row; a text shorter
        // than expected is simply unequal.
        EXPECT_EQ(invocation.text.substr(0, c.firstLine.size()), c.firstLine);
    }
}

// A command line that must be refused, and a piece of the message it must give. Some rows quote a
// long stretch of the message, others just the part that shows which value was refused.
struct UsageCase {
    std::vector<std::string_view> arguments;
    std::string_view complaint;
};

TEST(ParseArguments, RefusesWrongUsageSayingWhy)
{
    // Limits are tried just past their ends: 68 and 0x44, which is also 68, for a sprite, 17 for
    // the scale, 2147483648 for the delay. Signs, spaces, fractions and bare prefixes are refused,
    // even "-0", though its value would be in range. "-1" and "-0x3" are reported as bad sprite
    // numbers, while "-x" is an unknown option. Repeating --frame is an error even with the same
    // value. Items of --frames are counted from 1 and empty ones count too, so "0,1,,2" fails at
    // item 3 and "0," at item 2.
    const std::vector<UsageCase> cases = {
        {{},
         "a command is needed: list, export, import, palette, info, fix-checksum, export-all, import-all, watch, "
         "diff, apply, patch-info, sheet or preview"},
        {{"frobnicate"},
         "unknown command \"frobnicate\"; the commands are list, export, import, palette, info, fix-checksum, "
         "export-all, import-all, watch, diff, apply, patch-info, sheet and preview"},
        {{"LIST"}, "unknown command \"LIST\""},
        {{"list", "extra"}, "list takes no arguments"},
        {{"list", "--frame", "1"}, "list takes no --frame"},
        {{"export", "a.gbc", "1"}, "export needs ROM, SPRITE and OUT.png, but was given 2 arguments"},
        {{"import", "a.gbc", "1", "in.png", "more"}, "import needs ROM, SPRITE and IN.png, but was given 4"},
        {{"export", "a.gbc", "68", "out.png"}, "SPRITE must be a catalogue index from 0 to 67, not \"68\""},
        {{"export", "a.gbc", "", "out.png"}, "not \"\""},
        {{"export", "a.gbc", "3x", "out.png"}, "not \"3x\""},
        {{"export", "a.gbc", "+3", "out.png"}, "not \"+3\""},
        {{"export", "a.gbc", " 3", "out.png"}, "not \" 3\""},
        {{"export", "a.gbc", "3.0", "out.png"}, "not \"3.0\""},
        {{"export", "a.gbc", "0x44", "out.png"}, "SPRITE must be a catalogue index from 0 to 67, not \"0x44\""},
        {{"export", "a.gbc", "0x", "out.png"}, "not \"0x\""},
        {{"export", "a.gbc", "-0x3", "out.png"}, "SPRITE must be a catalogue index from 0 to 67, not \"-0x3\""},
        {{"export", "a.gbc", "99999999999999999999", "out.png"}, "not \"99999999999999999999\""},
        {{"export", "a.gbc", "-1", "out.png"}, "SPRITE must be a catalogue index from 0 to 67, not \"-1\""},
        {{"export", "a.gbc", "--", "-5", "out.png"}, "SPRITE must be a catalogue index from 0 to 67, not \"-5\""},
        {{"import", "a.gbc", "1", "in.png", "--frame", "6"}, "--frame must be a frame number from 0 to 5, not \"6\""},
        {{"import", "a.gbc", "1", "in.png", "--frame", "+1"}, "not \"+1\""},
        {{"import", "a.gbc", "1", "in.png", "--frame", ""}, "not \"\""},
        {{"import", "a.gbc", "1", "in.png", "--frame"}, "--frame needs a frame number K from 0 to 5"},
        {{"import", "a.gbc", "1", "in.png", "--frame", "1", "--frame", "2"}, "--frame is given more than once"},
        {{"import", "a.gbc", "1", "in.png", "--frame=6"}, "--frame must be a frame number from 0 to 5, not \"6\""},
        {{"import", "a.gbc", "1", "in.png", "--frame="}, "--frame must be a frame number from 0 to 5, not \"\""},
        {{"import", "a.gbc", "1", "in.png", "--frame=1", "--frame", "1"}, "--frame is given more than once"},
        {{"list", "--frame=1"}, "list takes no --frame"},
        {{"export", "a.gbc", "1", "out.png", "-x"}, "unknown option \"-x\""},
        {{"export", "a.gbc", "1", "out.png", "--force"}, "unknown option \"--force\""},
        {{"diff", "a.gbc", "b.gbc", "--ips"}, "--ips needs a value PATCH"},
        {{"diff", "a.gbc", "b.gbc", "--ips="}, "--ips needs a value PATCH, not an empty one"},
        {{"diff", "a.gbc", "b.gbc", "--ips", ""}, "--ips needs a value PATCH, not an empty one"},
        {{"palette", "a.gbc", "0", "--out="}, "--out needs a value FILE, not an empty one"},
        {{"export", "a.gbc", "1", "o.png", "--palette="}, "--palette needs a value SOURCE, not an empty one"},
        {{"diff", "a.gbc", "b.gbc", "--json=yes"}, "--json takes no value"},
        {{"export-all", "a.gbc", "art", "--fix-checksum"}, "export-all takes no --fix-checksum"},
        {{"apply", "a.gbc", "p.ips"}, "apply needs ROM, PATCH and OUT, but was given 2 arguments"},
        {{"export", "a.gbc", "1", "o.png", "--scale", "0"}, "--scale must be a whole number from 1 to 16, not \"0\""},
        {{"export", "a.gbc", "1", "o.png", "--scale=17"}, "--scale must be a whole number from 1 to 16, not \"17\""},
        {{"export-all", "a.gbc", "art", "--scale", "two"}, "--scale must be a whole number from 1 to 16, not \"two\""},
        {{"sheet", "a.gbc", "s.png", "--scale", "+2"}, "not \"+2\""},
        {{"sheet", "a.gbc", "s.png", "--columns", "0"}, "--columns must be a whole number from 1 to 68, not \"0\""},
        {{"sheet", "a.gbc", "s.png", "--columns", "69"}, "--columns must be a whole number from 1 to 68, not \"69\""},
        {{"import", "a.gbc", "1", "in.png", "--scale", "2"}, "import takes no --scale"},
        {{"preview", "a.gbc", "1", "p.gif", "--frames", "0,1,,2"}, "item 3 is empty"},
        {{"preview", "a.gbc", "1", "p.gif", "--frames", ",0"}, "item 1 is empty"},
        {{"preview", "a.gbc", "1", "p.gif", "--frames", "0,"}, "item 2 is empty"},
        {{"preview", "a.gbc", "1", "p.gif", "--frames", "0,6"}, "item 2 is \"6\""},
        {{"preview", "a.gbc", "1", "p.gif", "--frames", "0, 1"}, "item 2 is \" 1\""},
        {{"preview", "a.gbc", "1", "p.gif", "--frames", "0,0x6"}, "item 2 is \"0x6\""},
        {{"preview", "a.gbc", "1", "p.gif", "--frames", "+1"}, "item 1 is \"+1\""},
        {{"preview", "a.gbc", "1", "p.gif", "--delay", "-5"}, "--delay must be a whole number of milliseconds"},
        {{"preview", "a.gbc", "1", "p.gif", "--delay", "1e3"}, "not \"1e3\""},
        {{"preview", "a.gbc", "1", "p.gif", "--delay", "-0"},
         "--delay must be a whole number of milliseconds from 0 to 2147483647, not \"-0\""},
        {{"preview", "a.gbc", "1", "p.gif", "--delay", "2147483648"}, "not \"2147483648\""},
        {{"preview", "a.gbc", "1", "p.gif", "--format", "png"}, "--format must be gif or apng, not \"png\""},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const Invocation invocation = parse(c.arguments);
        // Checked first, because help also comes back in text and the search below should only
        // judge a complaint.
        ASSERT_EQ(invocation.kind, Invocation::Kind::Usage);
        // The complaint may stand anywhere in the message, so wording around it can change freely.
        // The whole text is printed on failure, since the search result alone would not show what
        // was said.
        EXPECT_NE(invocation.text.find(c.complaint), std::string::npos) << invocation.text;
    }
}

}  // namespace
}  // namespace cli
