/*
 * Exercises whole-file replacement, folder flushing and bounded reading on real files in temporary
 * folders, while call plans make system calls fail or count them. After a replacement the tests
 * look at the result with the text describe makes of it, at the bytes under the target name, and
 * at the folder's listing, where a leftover temporary file would show. The reading tests pass a
 * limit, a buffer and a callback that says whether to go on, then check what the buffer holds. A
 * plan acts as long as its object lives, so the blocks around the plans decide which calls they
 * cover.
 */
#include "NodeFixtures.h"
#include "SystemCallFaults.h"
#include "TestFiles.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::CallPlan;
using testsupport::failWith;
using testsupport::partial;
using testsupport::Bytes;
using testsupport::patternBytes;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// The listings are compared whole with vectors in sorted order, dot files included, so a single
// stray temporary name fails a test.
std::vector<std::string> folderNames(const TempDir& dir)
{
    return testsupport::folderNames(dir.path());
}

struct ReplaceFault {
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters, digits or underscores, as GoogleTest demands.
    std::string name;
    CallPlan plan;
    files::WholeFileFault fault;
    // A fragment looked for anywhere in the message, because the text before it holds a path known
    // only at run time.
    std::string reason;
};

// GoogleTest finds this overload by argument lookup, so it has to stay in the namespace of
// ReplaceFault; without it a failing case is printed as raw bytes.
void PrintTo(const ReplaceFault& c, std::ostream* out)
{
    *out << c.name;
}

class ReplaceFileFault : public testing::TestWithParam<ReplaceFault> {};

// Whatever step fails, the earlier file stays byte for byte as it was (or
// there is still none), the message says so, and no temporary file is left.
TEST_P(ReplaceFileFault, KeepsTheEarlierFileAndLeavesNothingBehind)
{
    const ReplaceFault& c = GetParam();
    for (const bool existed : {true, false}) {
        SCOPED_TRACE(existed ? "over an earlier file" : "a new file");
        const TempDir dir;
        const std::string path = dir.file("keep.png");
        // The earlier bytes differ from the new ones in length as well as seed, 300 against 5000,
        // so a file overwritten in part cannot pass for the earlier one.
        const Bytes earlier = patternBytes(300, 1);
        if (existed) {
            writeFile(path, earlier);
        }
        files::WholeFileResult result;
        {
            // The plan ends with this block, before the checks read the file and the folder, so
            // the planned failure stays confined to the replacement.
            testsupport::ScopedCallPlan plan(c.plan);
            result = files::replaceFile(path, patternBytes(5000, 2));
        }
        EXPECT_EQ(result.fault, c.fault);
        const std::string message = files::describe(result);
        // A backward search from position 0 can match only at index 0, so this tests that the
        // message starts with the quoted path.
        EXPECT_EQ(message.rfind("\"" + path + "\" could not be written: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        if (existed) {
            EXPECT_NE(message.find("\"" + path + "\" was left as it was."), std::string::npos) << message;
            EXPECT_EQ(readFile(path), earlier);
            EXPECT_EQ(folderNames(dir), std::vector<std::string>{"keep.png"});
        } else {
            EXPECT_NE(message.find("No file was made."), std::string::npos) << message;
            EXPECT_EQ(folderNames(dir), std::vector<std::string>{});
        }
    }
}

// In DiskFillsHalfWay the first pwrite is planned as partial(1000) of the 5000 bytes and the
// second fails, so the fault is reached only if the writer goes on after a short write and asks
// for the rest.
INSTANTIATE_TEST_SUITE_P(
    Plans, ReplaceFileFault,
    testing::Values(
        ReplaceFault{"WriteFails", {.pwrite = {failWith(EIO)}}, files::WholeFileFault::WriteFailed, "Input/output error"},
        ReplaceFault{"DiskFillsHalfWay", {.pwrite = {partial(1000), failWith(ENOSPC)}}, files::WholeFileFault::WriteFailed,
                     "No space left on device"},
        ReplaceFault{"FlushFails", {.fsync = {failWith(EIO)}}, files::WholeFileFault::FlushFailed, "could not be flushed"},
        ReplaceFault{"CloseFails", {.close = {failWith(EIO)}}, files::WholeFileFault::CloseFailed, "could not be closed"},
        ReplaceFault{"RenameFails", {.rename = {failWith(EXDEV)}}, files::WholeFileFault::RenameFailed,
                     "could not take its name"}),
    [](const testing::TestParamInfo<ReplaceFault>& info) { return info.param.name; });

TEST(ReplaceFile, WritesEveryByteAndKeepsPermissionsOwnerAndLinks)
{
    const TempDir dir;
    const std::string path = dir.file("out.png");
    writeFile(path, patternBytes(10, 3));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // Only a privileged process may give a file to another owner, so the ownership checks run for
    // root alone; the bytes, the mode and the link are checked for everyone.
    const bool privileged = ::geteuid() == 0;
    if (privileged) {
        ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
    }
    const std::string link = dir.file("link.png");
    fs::create_symlink(path, link);

    const Bytes fresh = patternBytes(70000, 4);
    // The call goes through the link: the 70000 bytes must turn up under out.png, in place of its
    // 10, while link.png does not become a file itself.
    const files::WholeFileResult result = files::replaceFile(link, fresh);
    ASSERT_TRUE(result) << files::describe(result);
    EXPECT_EQ(readFile(path), fresh);
    EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The mask drops the file type bits of st_mode, so the permissions must be exactly 0640,
    // whatever the umask is.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    if (privileged) {
        EXPECT_EQ(status.st_uid, 4321u);
        EXPECT_EQ(status.st_gid, 4322u);
    }
    EXPECT_EQ(folderNames(dir), (std::vector<std::string>{"link.png", "out.png"}));
}

// A job that replaces many files in one folder puts off the folder's flush
// and does it once; the file itself is flushed before its rename either way.
TEST(ReplaceFile, FlushesTheFolderNowOrLeavesItToOneFlushLater)
{
    const TempDir dir;
    files::ReplacementJob job;
    struct Case {
        bool inJob;
        // The expected number of fsync calls: 2 is the file and its folder, 1 the file alone. It
        // also seeds the bytes, so the second round cannot pass on what the first one wrote.
        int flushes;
    };
    for (const Case& c : {Case{false, 2}, Case{true, 1}}) {
        SCOPED_TRACE(c.flushes);
        // An empty plan makes nothing fail and is here for its counters; a new one in each round
        // starts them from zero.
        testsupport::ScopedCallPlan plan({});
        const Bytes fresh = patternBytes(100, c.flushes);
        const files::WholeFileResult result =
            c.inJob ? job.replace(dir.file("out.png"), fresh) : files::replaceFile(dir.file("out.png"), fresh);
        ASSERT_TRUE(result) << files::describe(result);
        EXPECT_EQ(readFile(dir.file("out.png")), fresh);
        EXPECT_EQ(plan.counts().fsync, c.flushes);
        EXPECT_EQ(plan.counts().rename, 1);
    }

    {
        testsupport::ScopedCallPlan plan({});
        // This is the flush a job puts off, and it costs one fsync however many files were
        // replaced before it.
        EXPECT_TRUE(files::flushFolder(dir.path()));
        EXPECT_EQ(plan.counts().fsync, 1);
    }
    {
        testsupport::ScopedCallPlan plan({.fsync = {failWith(EIO)}});
        const files::WholeFileResult failed = files::flushFolder(dir.path());
        EXPECT_EQ(failed.fault, files::WholeFileFault::FolderFlushFailed);
        EXPECT_EQ(failed.path, dir.path());
        EXPECT_EQ(failed.systemError, "Input/output error");
    }
    // No plan is needed for this failure: the folder does not exist, which gives the same fault
    // and differs in the system error.
    const files::WholeFileResult missing = files::flushFolder(dir.file("nowhere"));
    EXPECT_EQ(missing.fault, files::WholeFileFault::FolderFlushFailed);
    EXPECT_EQ(missing.systemError, "No such file or directory");
}

// A run killed between making its temporary file and renaming it leaves the
// file behind: the next replacement removes it, but not the file of a run
// still writing, nor a name of another pattern.
TEST(ReplaceFile, RemovesTheTemporaryFilesOfRunsThatAreGone)
{
    const TempDir dir;
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) {
        ::_exit(0);
    }
    // An ended child stays in the process table as a zombie, its id still taken, until it is
    // waited for. Without this call the id would still look like that of a running process.
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string path = dir.file("rom.gbc");
    // A temporary name is a dot, the target's name, ".tmp-", a process id, a dash and a number:
    // for rom.gbc and process 812 it could be ".rom.gbc.tmp-812-0".
    const std::string stale = dir.file(".rom.gbc.tmp-" + std::to_string(gone) + "-0");
    // The test's own process id stands in for a run that is still writing.
    const std::string live = dir.file(".rom.gbc.tmp-" + std::to_string(::getpid()) + "-77");
    const std::string other = dir.file(".rom.gbc.tmp-notes");
    const std::string notAProcess = dir.file(".rom.gbc.tmp-x1-0");
    // Carries the ended process's id but belongs to another target, so replacing rom.gbc must not
    // touch it.
    const std::string otherFile = dir.file(".other.gbc.tmp-" + std::to_string(gone) + "-0");
    for (const std::string& name : {stale, live, other, otherFile, notAProcess}) {
        writeFile(name, {1});
    }
    ASSERT_TRUE(files::replaceFile(path, std::vector<std::uint8_t>{7, 8}));
    // Of the five planted files only the stale one is missing, and rom.gbc has come in.
    EXPECT_EQ(testsupport::folderNames(dir.path()),
              (std::vector<std::string>{".other.gbc.tmp-" + std::to_string(gone) + "-0",
                                        ".rom.gbc.tmp-" + std::to_string(::getpid()) + "-77", ".rom.gbc.tmp-notes",
                                        ".rom.gbc.tmp-x1-0", "rom.gbc"}));

    // A job reads the folder at its first replacement there, and removes
    // the stale files of each name it replaces; one that appears later is
    // left to the next job.
    writeFile(stale, {1});
    files::ReplacementJob job;
    ASSERT_TRUE(job.replace(path, std::vector<std::uint8_t>{9}));
    // Made after the job has read the folder, so the job does not know of it: replacing other.gbc
    // removes the file ending in "-0", which was there from the start, and leaves this one ending
    // in "-1".
    const std::string later = dir.file(".other.gbc.tmp-" + std::to_string(gone) + "-1");
    writeFile(later, {1});
    ASSERT_TRUE(job.replace(dir.file("other.gbc"), std::vector<std::uint8_t>{9}));
    EXPECT_EQ(testsupport::folderNames(dir.path()),
              (std::vector<std::string>{".other.gbc.tmp-" + std::to_string(gone) + "-1",
                                        ".rom.gbc.tmp-" + std::to_string(::getpid()) + "-77", ".rom.gbc.tmp-notes",
                                        ".rom.gbc.tmp-x1-0", "other.gbc", "rom.gbc"}));
}

TEST(ReplaceFile, RefusesWhatIsNotARegularFile)
{
    const TempDir dir;
    const std::string fifo = dir.file("fifo");
    if (const auto unmade = testsupport::makeFifo(fifo)) GTEST_SKIP() << *unmade;
    const std::string folder = dir.file("folder");
    fs::create_directory(folder);
    // A device node of the test's own: a regression must not replace the
    // system's /dev/null.
    std::vector<std::string> targets = {fifo, folder};
    const std::string device = dir.file("device");
    // makeNullDevice gives back a value when it fails, hence the negation; without the node the
    // test goes on with the FIFO and the folder.
    const bool hasDevice = !testsupport::makeNullDevice(device);
    if (hasDevice) {
        // The link leads to the device, so the refusal has to judge what the link points to, while
        // its message names the link.
        fs::create_symlink(device, dir.file("link"));
        targets.push_back(device);
        targets.push_back(dir.file("link"));
    }
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        const files::WholeFileResult result = files::replaceFile(target, patternBytes(10, 5));
        EXPECT_EQ(result.fault, files::WholeFileFault::NotRegularFile);
        EXPECT_EQ(files::describe(result), "\"" + target + "\" is not a regular file, so it is not replaced; it was left "
                                                         "as it is.");
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(folder));
    if (hasDevice) {
        EXPECT_TRUE(fs::is_character_file(device));
        EXPECT_TRUE(fs::is_symlink(dir.file("link")));
        EXPECT_EQ(folderNames(dir), (std::vector<std::string>{"device", "fifo", "folder", "link"}));
    } else {
        EXPECT_EQ(folderNames(dir), (std::vector<std::string>{"fifo", "folder"}));
    }
}

TEST(ReadWholeFile, StopsAtTheLimitOrWhenTheCallerHasSeenEnough)
{
    const TempDir dir;
    writeFile(dir.file("limit"), patternBytes(1000, 6));
    writeFile(dir.file("over"), patternBytes(1001, 6));
    const files::KeepReading always = [](std::span<const std::uint8_t>) { return true; };

    files::Bytes bytes;
    // The limit is inclusive: 1000 bytes pass with a limit of 1000, and 1001 do not.
    ASSERT_TRUE(files::readWholeFile(dir.file("limit"), 1000, bytes, always));
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), patternBytes(1000, 6));

    const files::WholeFileResult over = files::readWholeFile(dir.file("over"), 1000, bytes, always);
    EXPECT_EQ(over.fault, files::WholeFileFault::TooLarge);
    // The buffer held the 1000 bytes of the read before; a refusal has to clear it, so that old or
    // partial bytes are not taken for the file's.
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(files::describe(over), "\"" + dir.file("over") + "\" holds more than 1000 bytes, the most that is read.");

    // A stream is read no further than one byte past the limit, however
    // many reads that takes: the rest is left where it was.
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    // Nothing reads while the test writes, so the pipe must have room for the 200000 bytes or the
    // write would block for good. fcntl returns the capacity that was really set.
    ASSERT_GE(::fcntl(pipeEnds[1], F_SETPIPE_SZ, 1 << 20), 200'000);
    const Bytes piped = patternBytes(200'000, 4);
    ASSERT_EQ(::write(pipeEnds[1], piped.data(), piped.size()), 200'000);
    ::close(pipeEnds[1]);
    const files::WholeFileResult overPipe =
        files::readWholeStream(pipeEnds[0], "standard input", 150'000, bytes, always);
    EXPECT_EQ(overPipe.fault, files::WholeFileFault::TooLarge);
    std::vector<std::uint8_t> rest(200'000);
    // The byte after the 150000th proves the stream too long, so 150001 bytes are gone and 49999
    // remain. The write end is closed by now, so this read cannot block even on an empty pipe.
    EXPECT_EQ(::read(pipeEnds[0], rest.data(), rest.size()), 200'000 - 150'001);
    ::close(pipeEnds[0]);

    // An endless stream: the caller turns it away on its first bytes.
    int reads = 0;
    const int endless = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(endless, 0);
    // The limit of 1 << 30 is far off, so the callback is what ends the read, as soon as it is
    // shown 8 bytes or more. A character device is accepted here, a kind that readWholeFile
    // refuses.
    const files::WholeFileResult zero = files::readWholeStream(endless, "/dev/zero", 1 << 30, bytes, [&reads](auto soFar) {
        ++reads;
        return soFar.size() < 8;
    });
    ::close(endless);
    // Being stopped by the caller counts as success, and the bytes read so far stay in the buffer.
    EXPECT_TRUE(zero);
    EXPECT_EQ(reads, 1);
    EXPECT_GE(bytes.size(), 8u);

    const files::WholeFileResult missing = files::readWholeFile(dir.file("gone"), 10, bytes, always);
    EXPECT_EQ(files::describe(missing), "\"" + dir.file("gone") + "\" cannot be read: it does not exist.");
}

// A file is read as it is, whatever length it claims: one that takes many
// reads, and a file of the kernel's that claims no bytes but holds some.
TEST(ReadWholeFile, ReadsWhatTheFileHoldsNotWhatItClaims)
{
    const TempDir dir;
    const files::KeepReading always = [](std::span<const std::uint8_t>) { return true; };
    const Bytes large = patternBytes(300'001, 9);
    writeFile(dir.file("large"), large);
    // The buffer starts with a byte in it, which the read must replace and not append to.
    files::Bytes bytes = {7};
    ASSERT_TRUE(files::readWholeFile(dir.file("large"), 1 << 20, bytes, always));
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), large);

    std::ifstream stream("/proc/self/mountinfo", std::ios::binary);
    ASSERT_TRUE(stream.is_open());
    // The kernel makes this file up as it is read and gives its size as 0, so a reader that went
    // by the size would return nothing.
    ASSERT_EQ(fs::file_size("/proc/self/mountinfo"), 0u);
    // The extra parentheses keep this from being parsed as a function declaration. The comparison
    // below holds as long as no mount changes between the two reads.
    const Bytes held((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(held.empty());
    ASSERT_TRUE(files::readWholeFile("/proc/self/mountinfo", 1 << 20, bytes, always));
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), held);
}

// Whatever a path names other than a regular file is refused before the
// first read, at once: a FIFO with no writer would otherwise hold the read
// for ever. The alarm turns such a wait into a failure of this test.
TEST(ReadWholeFile, RefusesWhatIsNotARegularFileAtOnce)
{
    const TempDir dir;
    const std::string fifo = dir.file("fifo");
    if (const auto unmade = testsupport::makeFifo(fifo)) GTEST_SKIP() << *unmade;
    fs::create_directory(dir.file("folder"));
    fs::create_symlink(fifo, dir.file("link"));
    struct Case {
        std::string path;
        // Describes what the path leads to, so the link is expected to be called a FIFO, after its
        // target.
        std::string kind;
    };
    const std::vector<Case> cases = {
        {fifo, "a FIFO"},
        {dir.file("link"), "a FIFO"},
        {dir.file("folder"), "a folder"},
        {"/dev/null", "a character device"},
    };
    const auto always = [](std::span<const std::uint8_t>) { return true; };
    ::alarm(10);
    // SIGALRM ends the whole process by default, so the alarm is cancelled after the loop; left
    // running, it could strike a later test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Filled beforehand, so that an empty buffer afterwards shows it was cleared and not
        // merely left alone.
        files::Bytes bytes = {1, 2, 3};
        const files::WholeFileResult result = files::readWholeFile(c.path, 1000, bytes, always);
        EXPECT_EQ(result.fault, files::WholeFileFault::NotRegularFile);
        EXPECT_TRUE(bytes.empty());
        EXPECT_EQ(files::describe(result), "\"" + c.path + "\" is " + c.kind + ", not a file: nothing was read.");
    }
    ::alarm(0);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

}  // namespace
