/*
 * Drives rom::readBytes and rom::writeBytes through planned failures of the system calls beneath
 * them, and checks that the report matches what really happened to the file. Each FaultCase pairs
 * a plan with the expected fault, message and number of new bytes on disk. The parameterised test
 * writes a fresh file, runs one transfer under the plan, and then compares the result, the call
 * counts, the caller's buffer and the file. Two further tests cover failures before any transfer
 * and a transfer of no bytes.
 */
#include "rom/RomFile.h"
#include "tests/support/SystemCallFaults.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testsupport::CallPlan;
using testsupport::failWith;
using testsupport::partial;
using testsupport::patternBytes;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// Offset and length fix the range that the expected texts name: 128 + 64 - 1 = 191. Changing
// either means changing those texts too.
constexpr std::int64_t kOffset = 128;
constexpr std::size_t kFrame = 64;
// Fills the read buffer beforehand, so that a failed read that still delivered some bytes shows
// up.
constexpr std::uint8_t kUntouched = 0xA5;

// Read and ReadOnlyRead differ only in the OpenFor::Reading argument, and the table gives both the
// same four plans, since the way the file is opened must not change how a fault is reported.
enum class Transfer { Read, ReadOnlyRead, Write };

// A transfer on a 512-byte file at bytes 128 to 191 while the system fails as
// planned. mayWrite says whether pwrite may be called at all; newBytesInFile
// is how much of the new frame the file holds afterwards, 0 when it was left
// (or put back) as it was.
struct FaultCase {
    std::string name;
    Transfer transfer;
    CallPlan plan;
    files::FileFault fault;
    bool mayWrite;
    std::size_t newBytesInFile;
    std::string reason;  // expected in the message
    std::string state;   // what fileStateAfter says, for a fault
};

// The steps listed for a system call are used up by successive calls to it, and later calls go
// through as usual. In WriteInterruptedThenShort the first pwrite is interrupted, the next two
// take 1 and 7 bytes, and the remaining 56 go in unplanned. A pread step of partial(0) stands for
// the end of the file.
std::vector<FaultCase> faultCases()
{
    using files::FileFault;
    // The undo of a failed write also uses pwrite, so its steps follow on in the same list: in
    // PutBackFailsToo the third step hits the undo, and the 20 new bytes stay at 128 to 147.
    // PutBackIsNotFlushed expects no new bytes and still WriteFailedUnrestored, because the old
    // bytes were rewritten but their flush failed. After a failed flush or close of a complete
    // write there is no undo, so all 64 new bytes are expected.
    return {
        {"ReadError", Transfer::Read, {.pread = {failWith(EIO)}}, FileFault::ReadFailed, false, 0, "Input/output error",
         "Nothing was written."},
        {"ReadEndsEarly", Transfer::Read, {.pread = {partial(10), partial(0)}}, FileFault::ReadFailed, false, 0,
         "the file ended early", "Nothing was written."},
        {"ReadInterruptedThenShort", Transfer::Read, {.pread = {failWith(EINTR), partial(5), partial(30)}},
         FileFault::None, false, 0, "", ""},
        {"CloseFailsAfterRead", Transfer::Read, {.close = {failWith(EIO)}}, FileFault::CloseFailed, false, 0,
         "Input/output error", "Nothing was written."},
        {"ReadOnlyReadError", Transfer::ReadOnlyRead, {.pread = {failWith(EIO)}}, FileFault::ReadFailed, false, 0,
         "Input/output error", "Nothing was written."},
        {"ReadOnlyReadEndsEarly", Transfer::ReadOnlyRead, {.pread = {partial(10), partial(0)}}, FileFault::ReadFailed,
         false, 0, "the file ended early", "Nothing was written."},
        {"ReadOnlyReadInterruptedThenShort", Transfer::ReadOnlyRead,
         {.pread = {failWith(EINTR), partial(5), partial(30)}}, FileFault::None, false, 0, "", ""},
        {"CloseFailsAfterReadOnlyRead", Transfer::ReadOnlyRead, {.close = {failWith(EIO)}}, FileFault::CloseFailed,
         false, 0, "Input/output error", "Nothing was written."},
        {"OriginalBytesCannotBeRead", Transfer::Write, {.pread = {failWith(EIO)}}, FileFault::ReadFailed, false, 0,
         "Input/output error", "Nothing was written."},
        {"WriteFailsHalfWayAndIsPutBack", Transfer::Write, {.pwrite = {partial(20), failWith(ENOSPC)}},
         FileFault::WriteFailed, true, 0, "No space left on device",
         "The 20 bytes that went in were put back: the file is unchanged."},
        {"WriteAcceptsNothing", Transfer::Write, {.pwrite = {partial(0)}}, FileFault::WriteFailed, true, 0,
         "no more bytes were accepted", "Nothing was written."},
        // A full disk refuses the undo as it refused the write; with no byte
        // written there is nothing to undo and the file is as it was.
        {"FullDiskRefusesEveryByte", Transfer::Write, {.pwrite = {failWith(ENOSPC), failWith(ENOSPC)}},
         FileFault::WriteFailed, true, 0, "No space left on device", "Nothing was written."},
        // A sparse file on a full disk: the first 20 bytes land in a block
        // the file has, the rest would need a new one. The undo rewrites only
        // those 20, which fit where they went; the rest would fail again.
        {"UndoPutsBackOnlyWhatWentIn", Transfer::Write,
         {.pwrite = {partial(20), failWith(ENOSPC), partial(20), failWith(ENOSPC)}}, FileFault::WriteFailed, true, 0,
         "No space left on device", "The 20 bytes that went in were put back: the file is unchanged."},
        {"PutBackFailsToo", Transfer::Write, {.pwrite = {partial(20), failWith(ENOSPC), failWith(EIO)}},
         FileFault::WriteFailedUnrestored, true, 20, "the 20 bytes that went in could not be put back",
         "The file's bytes 128 to 147 may now differ from what they were; every other byte is unchanged."},
        {"PutBackIsNotFlushed", Transfer::Write, {.pwrite = {partial(20), failWith(ENOSPC)}, .fsync = {failWith(EIO)}},
         FileFault::WriteFailedUnrestored, true, 0, "could not be put back",
         "The file's bytes 128 to 147 may now differ from what they were"},
        {"WriteInterruptedThenShort", Transfer::Write, {.pwrite = {failWith(EINTR), partial(1), partial(7)}},
         FileFault::None, true, kFrame, "", ""},
        {"FlushFails", Transfer::Write, {.fsync = {failWith(EIO)}}, FileFault::FlushFailed, true, kFrame,
         "could not be flushed", "The file's bytes 128 to 191 hold the new bytes but may not be kept"},
        {"CloseFailsAfterWrite", Transfer::Write, {.close = {failWith(EIO)}}, FileFault::CloseFailed, true, kFrame,
         "Input/output error", "The file's bytes 128 to 191 hold the new bytes but may not be kept"},
    };
}

// GoogleTest finds this by its name and signature and prints the case's name in failures instead
// of a dump of its raw bytes.
void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

class RomFileSystemFault : public testing::TestWithParam<FaultCase> {};

TEST_P(RomFileSystemFault, IsReportedAndLeavesOnlyWhatItSays)
{
    const FaultCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("a.gbc");
    const std::vector<std::uint8_t> content = patternBytes(512, 1);
    const std::vector<std::uint8_t> frame = patternBytes(kFrame, 0x5B);
    writeFile(path, content);

    std::array<std::uint8_t, kFrame> buffer{};
    buffer.fill(kUntouched);
    files::FileResult result;
    testsupport::CallCounts counts;
    {
        // The plan lives only in this block. The file is written before it and read back after it,
        // so the test's own file access uses up no steps and meets no planned failure.
        testsupport::ScopedCallPlan plan(c.plan);
        switch (c.transfer) {
        case Transfer::Read:
            result = rom::readBytes(path, kOffset, buffer);
            break;
        case Transfer::ReadOnlyRead:
            result = rom::readBytes(path, kOffset, buffer, files::OpenFor::Reading);
            break;
        case Transfer::Write:
            result = rom::writeBytes(path, kOffset, frame);
            break;
        }
        // Copied out here because the plan is gone once the block ends.
        counts = plan.counts();
    }

    EXPECT_EQ(result.fault, c.fault);
    // This holds for the cases where close itself fails too: a second close could hit a descriptor
    // that has since been given to another file.
    EXPECT_EQ(counts.close, 1) << "the descriptor is closed exactly once";
    const std::string message = files::describe(result);
    if (c.fault == files::FileFault::None) {
        EXPECT_EQ(message, "");
    } else {
        // rfind from position 0 matches only at the start, so this tests for a prefix. The message
        // has to open with the quoted path.
        EXPECT_EQ(message.rfind("\"" + path + "\" ", 0), 0u) << message;
        // The message names the whole range that was asked for, even when only part of it was
        // transferred; the part that changed is told by fileStateAfter.
        EXPECT_NE(message.find("bytes 128 to 191"), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        const std::string state = rom::fileStateAfter(result);
        // Only the beginning is compared, since some table entries give just the first part of the
        // sentence.
        EXPECT_EQ(state.rfind(c.state, 0), 0u) << state;
    }

    if (!c.mayWrite) {
        EXPECT_EQ(counts.pwrite, 0) << "nothing may be written";
    }
    if (c.transfer != Transfer::Write) {
        std::array<std::uint8_t, kFrame> expected{};
        // A read that fails must leave the caller's buffer alone, even if 10 bytes had already
        // arrived or only the close failed.
        expected.fill(kUntouched);
        if (c.fault == files::FileFault::None) {
            std::copy(content.begin() + kOffset, content.begin() + kOffset + kFrame, expected.begin());
        }
        EXPECT_EQ(buffer, expected);
    }

    std::vector<std::uint8_t> expectedFile = content;
    // Lays the first newBytesInFile bytes of the frame over the original: 0 expects the file
    // unchanged, 20 changes bytes 128 to 147, and 64 changes the whole range.
    std::copy(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(c.newBytesInFile),
              expectedFile.begin() + kOffset);
    EXPECT_EQ(readFile(path), expectedFile);
}

// A look at the file that fails is named as a look, before the open or after
// it, never as an open; nothing is transferred.
TEST(RomFileSystemFaults, ALookThatFailsIsNamedAsALook)
{
    const TempDir dir;
    const std::string path = dir.file("rom.gbc");
    const std::vector<std::uint8_t> content = patternBytes(512, 3);
    writeFile(path, content);
    struct Case {
        std::string name;
        CallPlan plan;
        files::FileFault fault;
        std::string message;
    };
    // The third case makes stat report ENOENT for a file that does exist. It must come out as
    // NotFound and not as LookFailed, so the error number decides between the two.
    const std::vector<Case> cases = {
        {"stat", {.stat = {failWith(EIO)}}, files::FileFault::LookFailed,
         " could not be looked at before it is opened: Input/output error."},
        {"fstat", {.fstat = {failWith(EIO)}}, files::FileFault::StatusFailed,
         " was opened, but what it is could not be learnt: Input/output error."},
        {"stat of a missing part", {.stat = {failWith(ENOENT)}}, files::FileFault::NotFound, " does not exist."},
    };
    for (const Case& c : cases) {
        for (const bool writing : {false, true}) {
            SCOPED_TRACE(c.name + (writing ? ", a write" : ", a read"));
            std::array<std::uint8_t, kFrame> buffer{};
            files::FileResult result;
            {
                testsupport::ScopedCallPlan plan(c.plan);
                result = writing ? rom::writeBytes(path, kOffset, patternBytes(kFrame, 9))
                                 : rom::readBytes(path, kOffset, buffer);
                // Counted while the plan is still alive. The sum of both counters covers reads and
                // writes with one check, and also rules out a write that first reads the old bytes
                // for its undo.
                EXPECT_EQ(plan.counts().pread + plan.counts().pwrite, 0);
            }
            EXPECT_EQ(result.fault, c.fault);
            EXPECT_EQ(files::describe(result), "\"" + path + "\"" + c.message);
            EXPECT_EQ(rom::fileStateAfter(result), "Nothing was written.");
            EXPECT_EQ(readFile(path), content);
        }
    }
}

// The check of a file's size transfers no bytes: a close that fails after
// it names no byte range, least of all one that wraps round.
TEST(RomFileSystemFaults, ACloseThatFailsAfterAnEmptyTransferNamesNoBytes)
{
    const TempDir dir;
    const std::string path = dir.file("rom.gbc");
    writeFile(path, patternBytes(512, 3));
    const testsupport::ScopedCallPlan plan(CallPlan{.close = {failWith(EIO)}});
    // The empty span asks for zero bytes, so the open, the checks and the close still happen and
    // the planned close failure is reached.
    const files::FileResult result = rom::readBytes(path, 0, std::span<std::uint8_t>(), files::OpenFor::Reading);
    EXPECT_EQ(files::describe(result),
              "\"" + path + "\" could not be closed after it was opened and checked: Input/output error.");
    // Starts from the real result to keep its path and its length of zero, then changes only what
    // an out-of-range report needs. This tests the wording of describe without another transfer.
    files::FileResult outside = result;
    outside.fault = files::FileFault::OutOfRange;
    outside.offset = 600;
    outside.fileSize = 512;
    EXPECT_EQ(files::describe(outside),
              "\"" + path + "\" is too short: the transfer needs no bytes, at byte 600, the file has 512 bytes.");
}

// The case name becomes part of the test name, so it must be unique in the table and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Plans, RomFileSystemFault, testing::ValuesIn(faultCases()),
                         [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

}  // namespace
