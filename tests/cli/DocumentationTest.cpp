#include "cli/CommandTable.h"
#include "cli/HelpText.h"
#include "cli/NumberOption.h"
#include "formats/palette/PaletteFormats.h"
#include "formats/patch/PatchFormats.h"
#include "tests/cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace clitest {
namespace {

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

std::string trimmed(const std::string& line)
{
    const auto first = line.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : line.substr(first);
}

// The manual page as a reader sees it, in plain ASCII and one long line a
// paragraph, so that a synopsis is never broken across lines.
std::vector<std::string> renderedManualPage()
{
    const ToolRun run = runProgram(BRIMVALE_GROFF, {"-man", "-Tascii", "-P-cbou", "-rLL=400n", BRIMVALE_TOOL_MANUAL});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return lines(run.out);
}

// The lines of one section of the rendered page, without their indent.
std::vector<std::string> section(const std::vector<std::string>& page, const std::string& heading)
{
    std::vector<std::string> result;
    auto at = std::find(page.begin(), page.end(), heading);
    EXPECT_NE(at, page.end()) << "no section " << heading;
    for (++at; at != page.end() && (at->empty() || at->front() == ' '); ++at) {
        if (!trimmed(*at).empty()) result.push_back(trimmed(*at));
    }
    return result;
}

// Each command's usage line, as its --help prints it, stands in the manual
// page's synopsis, and the synopsis has no command line that the tool does
// not know; each option is described under OPTIONS.
TEST(Documentation, ManualPageSynopsisAndOptionsAreTheToolsOwn)
{
    const std::vector<std::string> page = renderedManualPage();
    const std::vector<std::string> synopsis = section(page, "SYNOPSIS");
    const std::vector<std::string> options = section(page, "OPTIONS");

    std::set<std::string> expected = {"brimvale-sprite [COMMAND] --help", "brimvale-sprite --version"};
    for (const cli::Command* command : cli::commandTable()) {
        const ToolRun help = runSprite({std::string(command->name), "--help"});
        ASSERT_EQ(help.exitCode, 0) << help.err;
        const std::string usage = lines(help.out).front();
        ASSERT_EQ(usage.rfind("Usage: ", 0), 0u) << usage;
        expected.insert(usage.substr(7));

        for (const cli::Option& option : command->options) {
            const std::string name(option.name);
            const bool described = std::any_of(options.begin(), options.end(), [&](const std::string& line) {
                return line.rfind(name + " ", 0) == 0 || line == name || line.rfind(name + ",", 0) == 0;
            });
            EXPECT_TRUE(described) << name << " of " << command->name << " is not under OPTIONS";
        }
    }
    EXPECT_EQ(std::set<std::string>(synopsis.begin(), synopsis.end()), expected);
}

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The part of text from the end of the first begin to the next end after it.
std::string between(const std::string& text, const std::string& begin, const std::string& end)
{
    const auto from = text.find(begin);
    if (from == std::string::npos) return {};
    const auto to = text.find(end, from + begin.size());
    return text.substr(from + begin.size(), to == std::string::npos ? std::string::npos : to - from - begin.size());
}

// Whether text holds the name as a word of its own: "export" is in
// "export and import" but not in "export-all" or "exports".
bool namesWord(const std::string& text, const std::string& name)
{
    const auto partOfName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const bool startsWord = at == 0 || !partOfName(text[at - 1]);
        const std::size_t after = at + name.size();
        if (startsWord && (after == text.size() || !partOfName(text[after]))) return true;
    }
    return false;
}

// What tells a reader what the tool does, before any one command: its
// --help above the list of commands, the manual page's DESCRIPTION and the
// package's descriptions, each names every command and every patch format.
TEST(Documentation, EveryDescriptionOfTheToolNamesEachCommandAndEveryPatchFormat)
{
    const ToolRun help = runSprite({"--help"});
    ASSERT_EQ(help.exitCode, 0) << help.err;
    std::string manual;
    for (const std::string& line : section(renderedManualPage(), "DESCRIPTION")) manual += line + "\n";
    const std::vector<std::pair<std::string, std::string>> descriptions = {
        {"brimvale-sprite --help", between(help.out, "--version\n", "\nCommands:\n")},
        {"the manual page's DESCRIPTION", manual},
        {"the package's long description",
         between(readText(BRIMVALE_CPACK_CONFIG), "set(CPACK_PACKAGE_DESCRIPTION \"", "\")")},
        {"the metainfo's description", between(readText(BRIMVALE_METAINFO), "<description>", "</description>")},
    };
    std::vector<std::string> names;
    for (const formats::patch::PatchFormat* format : formats::patch::patchFormats()) names.emplace_back(format->name);
    for (const cli::Command* command : cli::commandTable()) names.emplace_back(command->name);
    for (const auto& [where, text] : descriptions) {
        ASSERT_FALSE(text.empty()) << where << " is not found";
        for (const std::string& name : names) {
            EXPECT_TRUE(namesWord(text, name)) << where << " does not name " << name << ":\n" << text;
        }
    }
}

// The manual page and the README list the palette formats and the patch
// options as the rows have them: each format with its example and every
// extension it owns, and no format that is not a row.
TEST(Documentation, TheFormatListsOfTheManualPageAndTheReadmeAreTheRows)
{
    const std::vector<std::string> pageLines = renderedManualPage();
    // One space between words, as the text was written before it was set
    // justified.
    std::string page;
    for (const std::string& line : pageLines) {
        for (const char c : line + "\n") {
            if (c != ' ' || page.empty() || page.back() != ' ') page += c;
        }
    }
    const std::string readme = readText(BRIMVALE_README);
    const std::string table = between(readme, "| Source | Example | Format |", "\n\n");
    ASSERT_FALSE(table.empty()) << "the README has no table of palette sources";

    std::set<std::string> tableNames;
    for (const std::string& line : lines(table)) {
        if (line.rfind("| ", 0) == 0) tableNames.insert(line.substr(2, line.find(" |", 2) - 2));
    }
    std::set<std::string> rowNames = {"the ROM", "a file named with its format"};
    for (const formats::palette::PaletteFormat* format : formats::palette::paletteFormats()) {
        const std::string name(format->name);
        SCOPED_TRACE(name);
        rowNames.insert(name);
        const std::string row = between(table, "| " + name + " |", "\n");
        // The entry of the format among --palette's sources: "a GIMP palette,
        // such as game.gpl".
        const auto entryLine = std::find_if(pageLines.begin(), pageLines.end(), [&name](const std::string& line) {
            return line.find(name) != std::string::npos && line.find(", such as ") != std::string::npos;
        });
        ASSERT_NE(entryLine, pageLines.end()) << "the manual page has no entry for " << name;
        const std::string& entry = *entryLine;
        EXPECT_NE(row.find("--palette " + std::string(format->example)), std::string::npos) << row;
        EXPECT_NE(entry.find(", such as " + std::string(format->example)), std::string::npos) << entry;
        for (const std::string_view extension : format->extensions) {
            EXPECT_NE(row.find(std::string(extension) + "`"), std::string::npos)
                << "the README's row lacks " << extension << ": " << row;
            EXPECT_NE(entry.find(std::string(extension)), std::string::npos)
                << "the manual page's entry lacks " << extension << ": " << entry;
        }
    }
    EXPECT_EQ(tableNames, rowNames);

    // --palette's sources in the manual page: an entry a row, and the ROM's
    // and NAME:FILE, and no other.
    const auto option = [&pageLines](const std::string& name) {
        return std::find_if(pageLines.begin(), pageLines.end(),
                            [&name](const std::string& line) { return trimmed(line).rfind(name, 0) == 0; });
    };
    const auto sources = std::count_if(option("--palette SOURCE"), option("--scale N"), [](const std::string& line) {
        return line.find(", such as ") != std::string::npos;
    });
    EXPECT_EQ(static_cast<std::size_t>(sources), formats::palette::paletteFormats().size() + 2);

    const std::string diff = between(page, "\nCOMMANDS\n", "\nOPTIONS\n");
    for (const formats::patch::PatchFormat* format : formats::patch::patchFormats()) {
        const std::string option(format->option);
        const std::string written = " a " + std::string(format->name) + " patch";
        EXPECT_NE(diff.find(option + " PATCH"), std::string::npos) << option;
        EXPECT_NE(readme.find("`" + option + " PATCH` "), std::string::npos) << option;
        EXPECT_TRUE(diff.find("writes an " + std::string(format->name) + " patch") != std::string::npos ||
                    diff.find("writes" + written) != std::string::npos)
            << "the manual page does not say what " << option << " writes";
    }
}

// How numbers are written is said once for every argument and option: in
// the tool's --help and in the manual page's NUMBERS, never per command.
TEST(Documentation, TheRuleForNumbersIsWrittenOnce)
{
    const ToolRun help = runSprite({"--help"});
    ASSERT_EQ(help.exitCode, 0) << help.err;
    EXPECT_NE(help.out.find(cli::numbersHelp()), std::string::npos) << help.out;
    EXPECT_NE(cli::numbersHelp().find("0x"), std::string::npos);
    EXPECT_NE(cli::numbersHelp().find("leading zeros"), std::string::npos);

    const std::vector<std::string> page = renderedManualPage();
    std::string numbers;
    for (const std::string& line : section(page, "NUMBERS")) numbers += line + " ";
    EXPECT_NE(numbers.find("leading zeros allowed and never read as octal"), std::string::npos) << numbers;
    EXPECT_NE(numbers.find("0x or 0X and hexadecimal digits"), std::string::npos) << numbers;

    std::vector<std::string> texts = {help.out};
    for (const cli::Command* command : cli::commandTable()) {
        texts.push_back(runSprite({std::string(command->name), "--help"}).out);
    }
    for (const std::string& line : page) texts.push_back(line);
    for (const std::string& text : texts) {
        if (text.find("never read as octal") != std::string::npos) {
            continue;
        }
        for (const std::string notation : {" decimal or", " decimal, or", "plain decimal", " decimal digits"}) {
            EXPECT_EQ(text.find(notation), std::string::npos) << "\"" << notation << "\" outside the one rule: " << text;
        }
    }
}

// Both command-line programs give their name and the version the project
// and its package carry.
TEST(Documentation, VersionOfEachProgram)
{
    const std::vector<std::pair<std::string, std::string>> programs = {
        {BRIMVALE_SPRITE, "brimvale-sprite"}, {BRIMVALE_MAKE_DEMO_ROM, "brimvale-make-demo-rom"}};
    for (const auto& [program, name] : programs) {
        SCOPED_TRACE(name);
        const ToolRun run = runProgram(program, {"--version"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, name + " " + BRIMVALE_VERSION + "\n");
        EXPECT_EQ(run.err, "");
    }
    EXPECT_FALSE(fileExists("--version")) << "the demo ROM maker took the option for a file name";
}

// The README's pictures are the tool's own output: its examples, run now,
// write the pictures it shows byte for byte as docs/images/ holds them, and
// docs/images/ holds no picture besides.
TEST(Documentation, ReadmePicturesAreTheToolsOwnOutputOnTheDemoRom)
{
    const TempDir dir;
    const ToolRun run = runProgram(BRIMVALE_README_IMAGES,
                                   {BRIMVALE_SPRITE, BRIMVALE_MAKE_DEMO_ROM, BRIMVALE_README, dir.file("images")});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const std::vector<std::string> made = testsupport::folderNames(dir.file("images"));
    EXPECT_EQ(made, testsupport::folderNames(BRIMVALE_DOCS_IMAGES))
        << "docs/images/ holds a picture the README does not show";
    for (const std::string& name : made) {
        EXPECT_EQ(readFile(dir.file("images/" + name)), readFile(std::string(BRIMVALE_DOCS_IMAGES) + "/" + name))
            << "docs/images/" << name << " is not what the README's lines make; run scripts/readme-images.sh";
    }
    EXPECT_GE(made.size(), 2u) << "a sheet and a preview";
}

}  // namespace
}  // namespace clitest
