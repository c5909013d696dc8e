/*
 * Brings the two checksums stored in a ROM's header in line with its bytes and reports what
 * changed. A single call to rom::fixChecksums does the work on the file, and runFixChecksum only
 * words its result. A ROM whose checksums are already right counts as a success with nothing
 * written.
 */
#include "cli/Command.h"

#include "core/Quoted.h"
#include "exchange/ChecksumReport.h"
#include "rom/ChecksumFix.h"

namespace cli::commands {

namespace {

std::string fixChecksumDetails()
{
    return "Writes the header checksum (byte 0x14D) and the global checksum (bytes\n"
           "0x14E and 0x14F, high byte first) that the ROM's bytes call for, in place,\n"
           "and only the bytes that differ, flushed before success; no other byte\n"
           "changes; they go in as one write, so that a run killed half-way cannot\n"
           "fix one checksum and not the other. A file too short to hold the header is\n"
           "refused and left as it was. While it reads and writes the ROM, the command\n"
           "holds a lock on it; another run that writes the same ROM waits for it.\n"
           "Prints one line on what changed.\n";
}

Outcome runFixChecksum(const Invocation& invocation, std::ostream& out)
{
    const rom::ChecksumFix fix = rom::fixChecksums(invocation.operand("ROM"));
    // An empty problem is the sign of success; the other fields are used only after this test.
    if (!fix.problem.empty()) {
        return failed(fix.problem);
    }
    const std::string& romPath = invocation.operand("ROM");
    // The count runs from 0 to 3, since the header checksum takes one byte and the global checksum
    // two.
    const std::string written = fix.bytesWritten == 0 ? "Nothing was written to " + modCore::quoted(romPath) + "."
                                                      : modCore::quoted(romPath) + " was written: both checksums are right.";
    out << exchange::checksumReport(fix.headerBefore, fix.headerAfter, fix.globalBefore, fix.globalAfter, fix.bytesWritten);
    return succeeded(written);
}

}  // namespace

extern const Command kFixChecksumCommand;
const Command kFixChecksumCommand = {
    .name = "fix-checksum",
    .operands = {{"ROM"}},
    .options = {},
    .summary = "write the header and global checksums the ROM calls for",
    .details = fixChecksumDetails,
    .run = runFixChecksum,
};

}  // namespace cli::commands
