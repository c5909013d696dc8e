#include "tests/cli/commands/DemoRom.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace clitest {
namespace {

// One kind of number argument: the command line with "{}" where the number
// goes, the name its refusal gives, and the file it writes (none when it
// prints).
struct NumberKind {
    std::string name;
    std::vector<std::string> arguments;
    std::string refusalNames;
    std::string output;
};

// A text given as a number, and the decimal number it must be read as, or
// nothing when every kind of number refuses it.
struct NumberText {
    std::string text;
    std::optional<int> means;
};

struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
    std::optional<Bytes> written;
};

std::string quotedText(const std::string& text)
{
    return '"' + text + '"';
}

// Every kind of number, in an argument or an option, reads a text by the one
// rule: a text that means a number does what that number in plain decimal
// does, in range or not, and any other text is wrong usage that names the
// argument and the text, with nothing written.
TEST(NumberArguments, EveryKindOfNumberReadsTheSameTextsTheSameWay)
{
    const TempDir dir;
    const std::string rom = demoRom(dir);
    const std::string png = dir.file("out.png");
    const std::string gif = dir.file("out.gif");
    const std::vector<NumberKind> kinds = {
        {"SPRITE", {"export", rom, "{}", png}, "SPRITE", png},
        {"--frame", {"export", rom, "3", png, "--frame", "{}"}, "--frame", png},
        {"--frame=", {"export", rom, "3", png, "--frame={}"}, "--frame", png},
        {"OFFSET", {"palette", rom, "{}"}, "OFFSET", ""},
        {"rom:OFFSET", {"export", rom, "3", png, "--palette", "rom:{}"}, "--palette \"rom:", png},
        {"--scale", {"export", rom, "3", png, "--scale", "{}"}, "--scale", png},
        {"--columns", {"sheet", rom, png, "--columns", "{}"}, "--columns", png},
        {"--delay", {"preview", rom, "3", png, "--format", "apng", "--delay", "{}"}, "--delay", png},
        {"--frames", {"preview", rom, "3", gif, "--frames", "0,{},1"}, "--frames", gif},
    };
    const std::vector<NumberText> texts = {
        {"5", 5}, {"05", 5}, {"0005", 5}, {"0x5", 5}, {"0X5", 5}, {"0x05", 5}, {"010", 10}, {"0x10", 16},
        {"0xa", 10}, {"0XA", 10}, {"+5", std::nullopt}, {"-5", std::nullopt}, {"-0x5", std::nullopt},
        {" 5", std::nullopt}, {"5 ", std::nullopt}, {"", std::nullopt}, {"0x", std::nullopt},
        {"1e1", std::nullopt}, {"5.0", std::nullopt}, {"0x-5", std::nullopt}, {"x5", std::nullopt},
        {"99999999999999999999", std::nullopt}, {"0x10000000000000000", std::nullopt},
    };

    for (const NumberKind& kind : kinds) {
        const auto run = [&kind](const std::string& text) {
            std::vector<std::string> arguments;
            for (std::string argument : kind.arguments) {
                if (const std::size_t at = argument.find("{}"); at != std::string::npos) {
                    argument.replace(at, 2, text);
                }
                arguments.push_back(argument);
            }
            if (!kind.output.empty()) {
                std::remove(kind.output.c_str());
            }
            const ToolRun done = runSprite(arguments);
            Outcome outcome{done.exitCode, done.out, done.err, std::nullopt};
            if (!kind.output.empty() && fileExists(kind.output)) {
                outcome.written = readFile(kind.output);
            }
            return outcome;
        };
        std::map<int, Outcome> decimal;
        for (const NumberText& t : texts) {
            SCOPED_TRACE(kind.name + " " + quotedText(t.text));
            const Outcome got = run(t.text);
            if (t.means) {
                if (!decimal.contains(*t.means)) {
                    decimal.emplace(*t.means, run(std::to_string(*t.means)));
                }
                const Outcome& want = decimal.at(*t.means);
                EXPECT_EQ(got.exitCode, want.exitCode);
                EXPECT_EQ(got.out, want.out);
                EXPECT_EQ(got.written, want.written);
                // A number out of range is refused quoting the text as given.
                std::string err = want.err;
                const std::string plain = quotedText(std::to_string(*t.means));
                if (const std::size_t at = err.find(plain); at != std::string::npos) {
                    err.replace(at, plain.size(), quotedText(t.text));
                }
                EXPECT_EQ(got.err, err);
                continue;
            }
            EXPECT_EQ(got.exitCode, 2) << got.err;
            EXPECT_NE(got.err.find(kind.refusalNames), std::string::npos) << got.err;
            // An empty option value is refused as empty, without quotes.
            if (!t.text.empty() || kind.refusalNames == "SPRITE" || kind.refusalNames == "OFFSET") {
                EXPECT_NE(got.err.find(quotedText(t.text)), std::string::npos) << got.err;
            }
            EXPECT_EQ(got.out, "");
            EXPECT_EQ(got.written, std::nullopt);
        }
        // The decimal runs themselves did what the number says.
        ASSERT_TRUE(decimal.contains(5));
        EXPECT_EQ(decimal.at(5).exitCode, 0) << decimal.at(5).err;
    }
}

}  // namespace
}  // namespace clitest
