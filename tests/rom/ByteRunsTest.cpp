#include "rom/ByteRuns.h"
#include "tests/support/SystemCallFaults.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

using testsupport::CallPlan;
using testsupport::failWith;
using testsupport::partial;
using testsupport::Step;
using testsupport::Bytes;
using testsupport::patternBytes;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

constexpr std::size_t kFileSize = 4096;

std::vector<rom::ByteRun> threeRuns()
{
    return {{100, Bytes(64, 0x11)}, {1000, Bytes(128, 0x22)}, {3000, Bytes(10, 0x33)}};
}

Bytes withRuns(Bytes bytes, const std::vector<rom::ByteRun>& runs, const std::vector<std::size_t>& which)
{
    for (const std::size_t i : which) {
        std::copy(runs[i].bytes.begin(), runs[i].bytes.end(), bytes.begin() + runs[i].offset);
    }
    return bytes;
}

// Three runs on a 4096-byte file while the system fails as planned: the
// runs that may differ, and what the file holds afterwards (the runs given
// in holdsNew, the original bytes elsewhere).
struct RunsCase {
    std::string name;
    CallPlan plan;
    bool succeeds;
    std::size_t failedRun;
    bool wroteAny;
    std::vector<std::size_t> mayDiffer;
    std::vector<std::size_t> holdsNew;
};

void PrintTo(const RunsCase& c, std::ostream* out) { *out << c.name; }

std::vector<RunsCase> runsCases()
{
    const Step pass{};
    return {
        {"EveryRunGoesIn", {}, true, 0, false, {}, {0, 1, 2}},
        {"SecondWriteFailsAndTheFirstIsPutBack", {.pwrite = {pass, failWith(ENOSPC)}}, false, 1, true, {}, {}},
        {"SecondWriteHalfWayIsPutBackByItsOwnUndo", {.pwrite = {pass, partial(30), failWith(EIO)}}, false, 1, true, {}, {}},
        // The flush fails after the third run's bytes went in: it is put back
        // like the others.
        {"ThirdFlushFailsAndAllThreeArePutBack", {.fsync = {pass, pass, failWith(EIO)}}, false, 2, true, {}, {}},
        // The third write fails, and so does the undo of the second: that one
        // keeps its new bytes and is named, while the first is put back.
        {"AnUndoThatFailsLeavesItsRunChanged", {.pwrite = {pass, pass, failWith(EIO), failWith(EIO)}}, false, 2, true, {1},
         {1}},
        {"AReadBeforeAnyWriteFails", {.pread = {pass, failWith(EIO)}}, false, 1, false, {}, {}},
    };
}

class ByteRunsFaults : public testing::TestWithParam<RunsCase> {};

TEST_P(ByteRunsFaults, EveryRunOrNoneGoesIn)
{
    const RunsCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("rom.gb");
    const Bytes original = patternBytes(kFileSize, 9);
    writeFile(path, original);
    const std::vector<rom::ByteRun> runs = threeRuns();

    rom::RunsResult result;
    {
        testsupport::ScopedCallPlan plan(c.plan);
        result = rom::writeRuns(path, runs);
    }
    EXPECT_EQ(static_cast<bool>(result), c.succeeds) << files::describe(result.fault);
    if (!c.succeeds) {
        EXPECT_EQ(result.failedRun, c.failedRun);
        EXPECT_EQ(result.wroteAny, c.wroteAny);
    }
    EXPECT_EQ(result.mayDiffer, c.mayDiffer);
    EXPECT_EQ(readFile(path), withRuns(original, runs, c.holdsNew));
}

INSTANTIATE_TEST_SUITE_P(Plans, ByteRunsFaults, testing::ValuesIn(runsCases()),
                         [](const testing::TestParamInfo<RunsCase>& info) { return info.param.name; });

TEST(ByteRuns, ARunOutsideTheFileStopsEveryWrite)
{
    TempDir dir;
    const std::string path = dir.file("rom.gb");
    const Bytes original = patternBytes(kFileSize, 9);
    writeFile(path, original);
    std::vector<rom::ByteRun> runs = threeRuns();
    runs.push_back({kFileSize - 4, Bytes(8, 0x44)});

    testsupport::ScopedCallPlan plan({});
    const rom::RunsResult result = rom::writeRuns(path, runs);
    EXPECT_EQ(result.fault.fault, files::FileFault::OutOfRange);
    EXPECT_EQ(result.failedRun, 3u);
    EXPECT_TRUE(result.mayDiffer.empty());
    EXPECT_EQ(plan.counts().pwrite, 0);
    EXPECT_EQ(readFile(path), original);
}

}  // namespace
