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
#include <regex>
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
// package's descriptions, each names every command. The first two are made
// from the rows and name every patch format too; the package's, written by
// hand, name formats that are rows.
TEST(Documentation, EveryDescriptionOfTheToolNamesEachCommandAndEveryPatchFormat)
{
    const ToolRun help = runSprite({"--help"});
    ASSERT_EQ(help.exitCode, 0) << help.err;
    std::string manual;
    for (const std::string& line : section(renderedManualPage(), "DESCRIPTION")) manual += line + "\n";
    struct Description {
        std::string where;
        std::string text;
        bool madeFromTheRows;
    };
    const std::vector<Description> descriptions = {
        {"brimvale-sprite --help", between(help.out, "--version\n", "\nCommands:\n"), true},
        {"the manual page's DESCRIPTION", manual, true},
        {"the package's long description",
         between(readText(BRIMVALE_CPACK_CONFIG), "set(CPACK_PACKAGE_DESCRIPTION \"", "\")"), false},
        {"the metainfo's description", between(readText(BRIMVALE_METAINFO), "<description>", "</description>"), false},
    };
    std::vector<std::string> formatNames;
    for (const formats::patch::PatchFormat* format : formats::patch::patchFormats()) formatNames.emplace_back(format->name);
    for (const Description& description : descriptions) {
        ASSERT_FALSE(description.text.empty()) << description.where << " is not found";
        for (const cli::Command* command : cli::commandTable()) {
            EXPECT_TRUE(namesWord(description.text, std::string(command->name)))
                << description.where << " does not name " << command->name << ":\n" << description.text;
        }
        std::size_t named = 0;
        for (const std::string& name : formatNames) {
            if (namesWord(description.text, name)) {
                ++named;
            } else {
                EXPECT_FALSE(description.madeFromTheRows)
                    << description.where << " does not name " << name << ":\n" << description.text;
            }
        }
        EXPECT_GT(named, 0U) << description.where << " names no patch format";
    }
}

// The manual page lists the palette formats and the patch formats as the
// rows have them: each format with its example and every extension it
// owns, and no format that is not a row. The README gives examples only,
// and each of them is a row's.
TEST(Documentation, TheFormatListsOfTheManualPageAreTheRowsAndTheReadmeNamesNoOther)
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
    std::set<std::string> extensions;
    for (const formats::palette::PaletteFormat* format : formats::palette::paletteFormats()) {
        const std::string name(format->name);
        SCOPED_TRACE(name);
        // The entry of the format among --palette's sources: "GIMP palette,
        // such as game.gpl".
        const auto entryLine = std::find_if(pageLines.begin(), pageLines.end(), [&name](const std::string& line) {
            return trimmed(line).rfind(name + ", such as ", 0) == 0;
        });
        ASSERT_NE(entryLine, pageLines.end()) << "the manual page has no entry for " << name;
        const std::string& entry = *entryLine;
        EXPECT_NE(entry.find(", such as " + std::string(format->example)), std::string::npos) << entry;
        for (const std::string_view extension : format->extensions) {
            extensions.emplace(extension);
            EXPECT_NE(entry.find(std::string(extension)), std::string::npos)
                << "the manual page's entry lacks " << extension << ": " << entry;
        }
    }

    // --palette's sources in the manual page: an entry a row, and the
    // colours in the argument, the ROM's and NAME:FILE, and no other.
    const auto option = [&pageLines](const std::string& name) {
        return std::find_if(pageLines.begin(), pageLines.end(),
                            [&name](const std::string& line) { return trimmed(line).rfind(name, 0) == 0; });
    };
    const auto sources = std::count_if(option("--palette SOURCE"), option("--scale N"), [](const std::string& line) {
        return line.find(", such as ") != std::string::npos;
    });
    EXPECT_EQ(static_cast<std::size_t>(sources), formats::palette::paletteFormats().size() + 3);

    // The README's palette files, "--palette game.gpl" and the examples in
    // its sentence on SOURCE, are of the rows' extensions, and its table
    // holds only the sources that are no file format.
    const std::string readme = readText(BRIMVALE_README);
    const std::string sourceSentence = between(readme, "SOURCE is a palette file", "SOURCE may also be:");
    ASSERT_FALSE(sourceSentence.empty()) << "the README does not say what SOURCE is";
    const std::regex paletteFile(R"(`(?:--palette )?[a-z]+(\.[a-z]+)`)");
    const std::regex paletteOption(R"(`--palette [a-z]+(\.[a-z]+)`)");
    std::vector<std::string> named;
    for (const auto& [text, pattern] : {std::pair{sourceSentence, paletteFile}, std::pair{readme, paletteOption}}) {
        for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
            named.push_back((*it)[1]);
            EXPECT_TRUE(extensions.contains((*it)[1])) << "the README names a palette file of no format: " << it->str();
        }
    }
    EXPECT_GE(named.size(), 5U) << "the README gives no examples of palette files";
    const std::string table = between(readme, "| Source | Example | Format |", "\n\n");
    ASSERT_FALSE(table.empty()) << "the README has no table of palette sources";
    std::set<std::string> tableNames;
    for (const std::string& line : lines(table)) {
        if (line.rfind("| ", 0) == 0) tableNames.insert(line.substr(2, line.find(" |", 2) - 2));
    }
    EXPECT_EQ(tableNames, (std::set<std::string>{"colours in the argument", "the ROM", "a file named with its format"}));

    const std::string commands = between(page, "\nCOMMANDS\n", "\nOPTIONS\n");
    std::set<std::string> patchOptions;
    for (const formats::patch::PatchFormat* format : formats::patch::patchFormats()) {
        const std::string option(format->option);
        patchOptions.insert(option);
        const std::string written = " a " + std::string(format->name) + " patch";
        EXPECT_NE(commands.find(option + " PATCH"), std::string::npos) << option;
        EXPECT_TRUE(commands.find("writes an " + std::string(format->name) + " patch") != std::string::npos ||
                    commands.find("writes" + written) != std::string::npos)
            << "the manual page does not say what " << option << " writes";
    }
    const std::regex patchOption(R"(`(--[a-z]+) PATCH`)");
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), patchOption); it != std::sregex_iterator(); ++it) {
        EXPECT_TRUE(patchOptions.contains((*it)[1])) << "the README names a patch option of no format: " << it->str();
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
