// Feeds arbitrary ROM images to info, plain and --json, through the command
// line as the tool reads it. Each run must succeed or refuse with a message
// shown escaped; plain output shows the header's title escaped, and JSON
// output holds no raw control character.

#include "Arguments.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

std::string romPath;
int romFd = -1;

void removeRom() { ::unlink(romPath.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* folder = std::getenv("TMPDIR");
    std::string name = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/fuzz-info-XXXXXX";
    romFd = ::mkstemp(name.data());
    if (romFd < 0) std::abort();
    romPath = name;
    std::atexit(removeRom);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (::ftruncate(romFd, 0) != 0 || ::pwrite(romFd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();

    for (const bool json : {false, true}) {
        std::vector<std::string_view> arguments = {"info", romPath};
        if (json) arguments.push_back("--json");
        const cli::Invocation invocation = cli::parseArguments(arguments);
        fuzzCheck(invocation.kind == cli::Invocation::Kind::Run, "info ROM is a command to run", input);
        std::ostringstream out;
        const cli::Outcome outcome = invocation.command->run(invocation, out);
        fuzzCheckShown(outcome.message, "info's refusal is shown escaped", input);
        const std::string text = out.str();
        if (outcome.status != cli::kExitSuccess) {
            fuzzCheck(text.empty(), "a refused info prints nothing", input);
            continue;
        }
        fuzzCheck(!text.empty() && text.back() == '\n', "info prints whole lines", input);
        if (json) {
            for (const char ch : text) {
                fuzzCheck(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20, "JSON holds no raw control character",
                          input);
            }
        } else {
            fuzzCheckShownLines(text, "plain info is shown escaped", input);
        }
    }
    return 0;
}
