// Feeds arbitrary ROM images to info, plain and --json, through the command
// line as the tool reads it. A ROM too short for the header is refused with
// a message shown escaped and nothing printed; any other gives, line for
// line, the values of the header's own bytes as this target reads them: the
// title bytes up to the first zero (shown escaped), the colour flag, the
// cartridge type and ROM size code with the size the code states, and both
// checksums, stored and computed here plainly over the bytes.

#include "cli/Arguments.h"
#include "cli/JsonText.h"
#include "fuzz/FuzzCheck.h"
#include "rom/HeaderFields.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

std::string romPath;
int romFd = -1;

void removeRom() { ::unlink(romPath.c_str()); }

std::string hex(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// What the header's bytes say, read here byte by byte.
struct Header {
    std::string title;
    unsigned colourFlag = 0;
    unsigned cartridgeType = 0;
    unsigned romSizeCode = 0;
    std::optional<long long> statedSize;
    unsigned headerStored = 0;
    unsigned headerComputed = 0;
    unsigned globalStored = 0;
    unsigned globalComputed = 0;
};

Header headerOf(const std::uint8_t* rom, std::size_t size)
{
    Header header;
    // The title: 0x134 up to the first zero, never into the colour flag at 0x143.
    for (std::size_t at = 0x134; at < 0x143 && rom[at] != 0; ++at) header.title += static_cast<char>(rom[at]);
    header.colourFlag = rom[0x143];
    header.cartridgeType = rom[0x147];
    header.romSizeCode = rom[0x148];
    // 32 KiB times 2 to the code; 0x52 to 0x54 count 72, 80 and 96 banks of 16 KiB.
    if (header.romSizeCode <= 8) header.statedSize = 32768LL << header.romSizeCode;
    if (header.romSizeCode == 0x52) header.statedSize = 72LL * 16384;
    if (header.romSizeCode == 0x53) header.statedSize = 80LL * 16384;
    if (header.romSizeCode == 0x54) header.statedSize = 96LL * 16384;
    // x = x - byte - 1 over 0x134 to 0x14C; the sum of every byte but the
    // two of the global checksum itself, kept to 16 bits.
    int sum = 0;
    for (std::size_t at = 0x134; at <= 0x14C; ++at) sum = (sum - rom[at] - 1) & 0xFF;
    header.headerComputed = static_cast<unsigned>(sum);
    header.headerStored = rom[0x14D];
    unsigned long long total = 0;
    for (std::size_t at = 0; at < size; ++at) total += at == 0x14E || at == 0x14F ? 0 : rom[at];
    header.globalComputed = static_cast<unsigned>(total % 65536);
    header.globalStored = static_cast<unsigned>(rom[0x14E]) << 8 | rom[0x14F];
    return header;
}

std::string colourSupport(unsigned flag)
{
    if ((flag & 0x80) == 0) return "Game Boy";
    return flag == 0xC0 ? "Game Boy Color only" : "Game Boy and Game Boy Color";
}

std::string typeName(unsigned type)
{
    const std::string_view name = rom::header::cartridgeTypeName(static_cast<std::uint8_t>(type));
    return name.empty() ? "unknown" : std::string(name);
}

std::string plainReport(const Header& h, std::size_t size)
{
    const auto verdict = [](bool ok) { return std::string(ok ? "ok" : "wrong"); };
    std::string text = "Title            " + modCore::shownText(h.title) + "\n" +
                       "Colour           " + colourSupport(h.colourFlag) + " (" + hex(h.colourFlag, 2) + ")\n" +
                       "Cartridge type   " + typeName(h.cartridgeType) + " (" + hex(h.cartridgeType, 2) + ")\n" +
                       "ROM size         ";
    if (h.statedSize) {
        text += std::to_string(*h.statedSize) + " bytes stated (code " + hex(h.romSizeCode, 2) + "), " +
                std::to_string(size) + " in the file: " + verdict(static_cast<std::size_t>(*h.statedSize) == size) + "\n";
    } else {
        text += "no size stated (code " + hex(h.romSizeCode, 2) + "), " + std::to_string(size) +
                " bytes in the file: unknown\n";
    }
    text += "Header checksum  stored " + hex(h.headerStored, 2) + ", computed " + hex(h.headerComputed, 2) + ": " +
            verdict(h.headerStored == h.headerComputed) + "\n";
    text += "Global checksum  stored " + hex(h.globalStored, 4) + ", computed " + hex(h.globalComputed, 4) + ": " +
            verdict(h.globalStored == h.globalComputed) + "\n";
    return text;
}

std::string jsonReport(const Header& h, std::size_t size)
{
    const auto flag = [](bool ok) { return std::string(ok ? "true" : "false"); };
    const auto checksum = [&](unsigned stored, unsigned computed) {
        return "{\"stored\": " + std::to_string(stored) + ", \"computed\": " + std::to_string(computed) +
               ", \"ok\": " + flag(stored == computed) + "}";
    };
    const std::string_view name = rom::header::cartridgeTypeName(static_cast<std::uint8_t>(h.cartridgeType));
    return "{\n  \"file\": " + cli::jsonString(romPath) + ",\n  \"title\": " + cli::jsonString(h.title) +
           ",\n  \"colourFlag\": " + std::to_string(h.colourFlag) +
           ",\n  \"colourSupport\": \"" + colourSupport(h.colourFlag) +
           "\",\n  \"cartridgeType\": " + std::to_string(h.cartridgeType) +
           ",\n  \"cartridgeTypeName\": " + (name.empty() ? std::string("null") : cli::jsonString(name)) +
           ",\n  \"romSizeCode\": " + std::to_string(h.romSizeCode) +
           ",\n  \"statedRomSize\": " + (h.statedSize ? std::to_string(*h.statedSize) : "null") +
           ",\n  \"fileSize\": " + std::to_string(size) +
           ",\n  \"romSizeOk\": " + (h.statedSize ? flag(static_cast<std::size_t>(*h.statedSize) == size) : "null") +
           ",\n  \"headerChecksum\": " + checksum(h.headerStored, h.headerComputed) +
           ",\n  \"globalChecksum\": " + checksum(h.globalStored, h.globalComputed) + "\n}\n";
}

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
        // The header ends at 0x150.
        if (size < 0x150) {
            fuzzCheck(outcome.status != cli::kExitSuccess, "a ROM too short for its header is refused", input);
        }
        if (outcome.status != cli::kExitSuccess) {
            fuzzCheck(size < 0x150, "a ROM that holds its header is read", input);
            fuzzCheck(text.empty(), "a refused info prints nothing", input);
            continue;
        }
        const Header header = headerOf(data, size);
        fuzzCheck(text == (json ? jsonReport(header, size) : plainReport(header, size)),
                  "info prints the values of the header's bytes", input);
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
