#include "cli/Command.h"

#include "cli/JsonText.h"
#include "core/NumberText.h"
#include "core/Quoted.h"
#include "rom/ChecksumFix.h"
#include "rom/HeaderFields.h"
#include "rom/RomHeader.h"
#include "rom/RomImage.h"

#include <optional>
#include <vector>

namespace cli::commands {

namespace {

// "0x1B", "0x5B1F": a byte or a checksum as the header shows it.
namespace header = rom::header;

// Every fact of the header that info prints, in plain text and in JSON alike.
struct HeaderReport {
    std::string title;
    std::uint8_t colourFlag = 0;
    std::uint8_t cartridgeType = 0;
    std::uint8_t romSizeCode = 0;
    // Empty when the size code stands for no size. The printers then say "unknown" or null instead
    // of judging the file's size.
    std::optional<std::int64_t> statedSize;
    std::int64_t fileSize = 0;
    std::uint8_t headerStored = 0;
    std::uint8_t headerComputed = 0;
    // The global checksum takes two bytes and the header checksum one, hence four and two
    // hexadecimal digits in the plain text.
    std::uint16_t globalStored = 0;
    std::uint16_t globalComputed = 0;
};

// The image must already have passed headerProblem, because the fields are read by their position
// without a length test here.
HeaderReport reportOf(std::span<const std::uint8_t> image)
{
    HeaderReport report;
    report.title = header::title(image);
    report.colourFlag = image[header::kColourFlag];
    report.cartridgeType = image[header::kCartridgeType];
    report.romSizeCode = image[header::kRomSizeCode];
    // The raw code is kept beside the decoded size, so that it can be shown even when it states
    // none.
    report.statedSize = header::statedRomSize(report.romSizeCode);
    report.fileSize = static_cast<std::int64_t>(image.size());
    report.headerStored = header::storedHeaderChecksum(image);
    report.headerComputed = header::headerChecksum(image);
    report.globalStored = header::storedGlobalChecksum(image);
    report.globalComputed = header::globalChecksum(image);
    return report;
}

// For places where two values can be compared. A size code that states no size has nothing to
// compare and is printed as "unknown" instead.
std::string verdict(bool ok)
{
    return ok ? "ok" : "wrong";
}

void printPlain(const HeaderReport& report, std::ostream& out)
{
    // An empty name marks a type without one. The number is printed either way, so an unknown type
    // can still be looked up.
    const std::string_view typeName = header::cartridgeTypeName(report.cartridgeType);
    // The title comes out of the ROM and may hold any bytes, so it passes through shownText here
    // and through jsonString in the JSON.
    out << "Title            " << modCore::shownText(report.title) << '\n'
        << "Colour           " << header::colourSupport(report.colourFlag) << " (" << modCore::hexNumber(report.colourFlag, 2)
        << ")\n"
        << "Cartridge type   " << (typeName.empty() ? std::string_view("unknown") : typeName) << " ("
        << modCore::hexNumber(report.cartridgeType, 2) << ")\n"
        << "ROM size         ";
    // With 32768 bytes stated, a file of 32768 bytes is "ok" and one of 32769 is "wrong"; a longer
    // file is no better than a shorter one.
    if (report.statedSize) {
        out << *report.statedSize << " bytes stated (code " << modCore::hexNumber(report.romSizeCode, 2) << "), "
            << report.fileSize << " in the file: " << verdict(*report.statedSize == report.fileSize) << '\n';
    } else {
        out << "no size stated (code " << modCore::hexNumber(report.romSizeCode, 2) << "), " << report.fileSize
            << " bytes in the file: unknown\n";
    }
    out << "Header checksum  stored " << modCore::hexNumber(report.headerStored, 2) << ", computed "
        << modCore::hexNumber(report.headerComputed, 2) << ": " << verdict(report.headerStored == report.headerComputed) << '\n'
        << "Global checksum  stored " << modCore::hexNumber(report.globalStored, 4) << ", computed "
        << modCore::hexNumber(report.globalComputed, 4) << ": " << verdict(report.globalStored == report.globalComputed)
        << '\n';
}

// The unsigned parameters take the one-byte and the two-byte checksum alike and print as decimal
// numbers: 27 stored and 27 computed give {"stored": 27, "computed": 27, "ok": true}.
std::string jsonChecksum(unsigned stored, unsigned computed)
{
    return "{\"stored\": " + std::to_string(stored) + ", \"computed\": " + std::to_string(computed) +
           ", \"ok\": " + (stored == computed ? "true" : "false") + "}";
}

void printJson(const std::string& path, const HeaderReport& report, std::ostream& out)
{
    const std::string_view typeName = header::cartridgeTypeName(report.cartridgeType);
    // The unsigned{...} around the one-byte fields is needed because a stream prints a
    // std::uint8_t as a character: 65 would come out as the letter A. Facts that are not known
    // become null, so a reader finds the same keys whatever the ROM.
    out << "{\n"
        << "  \"file\": " << jsonString(path) << ",\n"
        << "  \"title\": " << jsonString(report.title) << ",\n"
        << "  \"colourFlag\": " << unsigned{report.colourFlag} << ",\n"
        << "  \"colourSupport\": " << jsonString(header::colourSupport(report.colourFlag)) << ",\n"
        << "  \"cartridgeType\": " << unsigned{report.cartridgeType} << ",\n"
        << "  \"cartridgeTypeName\": " << (typeName.empty() ? std::string("null") : jsonString(typeName)) << ",\n"
        << "  \"romSizeCode\": " << unsigned{report.romSizeCode} << ",\n"
        << "  \"statedRomSize\": " << (report.statedSize ? std::to_string(*report.statedSize) : "null") << ",\n"
        << "  \"fileSize\": " << report.fileSize << ",\n"
        << "  \"romSizeOk\": "
        << (report.statedSize ? (*report.statedSize == report.fileSize ? "true" : "false") : "null") << ",\n"
        << "  \"headerChecksum\": " << jsonChecksum(report.headerStored, report.headerComputed) << ",\n"
        << "  \"globalChecksum\": " << jsonChecksum(report.globalStored, report.globalComputed) << "\n"
        << "}\n";
}

// The exit statuses promised here rest on runInfo returning a problem only for a file or header it
// cannot read; a wrong checksum must not become one.
std::string infoDetails()
{
    return "Prints what the cartridge header of the ROM says: the title, the colour flag\n"
           "(Game Boy, Game Boy and Game Boy Color, or Game Boy Color only), the\n"
           "cartridge type, the ROM size the header states against the file's real\n"
           "size, and the header checksum and the global checksum, each stored and\n"
           "computed, with \"ok\" or \"wrong\". The ROM is only read.\n"
           "--json prints the same facts as one JSON object, numbers as numbers.\n"
           "Exit status: 0 when the header could be read, whatever the checksums; 1\n"
           "when the file cannot be read or is too short to hold the header.\n";
}

Outcome runInfo(const Invocation& invocation, std::ostream& out)
{
    const std::string& path = invocation.operand("ROM");
    files::Bytes image;
    if (const files::FileResult read = rom::readRomImage(path, image); !read) {
        return failed(files::describe(read));
    }
    if (std::string problem = rom::headerProblem(path, image); !problem.empty()) {
        return failed(problem);
    }
    const HeaderReport report = reportOf(image);
    if (invocation.has("--json")) {
        printJson(path, report, out);
    } else {
        printPlain(report, out);
    }
    return succeeded();
}

}  // namespace

extern const Command kInfoCommand;
const Command kInfoCommand = {
    .name = "info",
    .operands = {{"ROM"}},
    .options = {{"--json", "", OptionKind::Flag}},
    .summary = "print the ROM's header: title, type, size and checksums",
    .details = infoDetails,
    .run = runInfo,
};

}  // namespace cli::commands
