#include "files/WholeFile.h"
#include "tests/support/NodeFixtures.h"
#include "tests/support/SystemCallFaults.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <sys/inotify.h>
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
    std::string name;
    CallPlan plan;
    files::FileFault fault;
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
        const Bytes earlier = patternBytes(300, 1);
        if (existed) {
            writeFile(path, earlier);
        }
        files::FileResult result;
        {
            testsupport::ScopedCallPlan plan(c.plan);
            result = files::replaceFile(path, patternBytes(5000, 2), files::AtLink::Refuse);
        }
        EXPECT_EQ(result.fault, c.fault);
        const std::string message = files::describe(result);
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

INSTANTIATE_TEST_SUITE_P(
    Plans, ReplaceFileFault,
    testing::Values(
        ReplaceFault{"WriteFails", {.pwrite = {failWith(EIO)}}, files::FileFault::WriteFailed, "Input/output error"},
        ReplaceFault{"DiskFillsHalfWay", {.pwrite = {partial(1000), failWith(ENOSPC)}}, files::FileFault::WriteFailed,
                     "No space left on device"},
        ReplaceFault{"FlushFails", {.fsync = {failWith(EIO)}}, files::FileFault::FlushFailed, "could not be flushed"},
        ReplaceFault{"CloseFails", {.close = {failWith(EIO)}}, files::FileFault::CloseFailed, "could not be closed"},
        ReplaceFault{"RenameFails", {.rename = {failWith(EXDEV)}}, files::FileFault::RenameFailed,
                     "could not take its name"}),
    [](const testing::TestParamInfo<ReplaceFault>& info) { return info.param.name; });

TEST(ReplaceFile, WritesEveryByteAndKeepsPermissionsOwnerAndLinks)
{
    const TempDir dir;
    const std::string path = dir.file("out.png");
    writeFile(path, patternBytes(10, 3));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const bool privileged = ::geteuid() == 0;
    if (privileged) {
        ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
    }
    const std::string link = dir.file("link.png");
    fs::create_symlink(path, link);

    const Bytes fresh = patternBytes(70000, 4);
    const files::FileResult result = files::replaceFile(link, fresh, files::AtLink::WriteTarget);
    ASSERT_TRUE(result) << files::describe(result);
    EXPECT_EQ(readFile(path), fresh);
    EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    if (privileged) {
        EXPECT_EQ(status.st_uid, 4321u);
        EXPECT_EQ(status.st_gid, 4322u);
    }
    EXPECT_EQ(folderNames(dir), (std::vector<std::string>{"link.png", "out.png"}));
}

// A job that replaces many files in one folder puts off the folder's flush
// and does it once; the file itself is flushed before its rename either way.
// The set-user-ID, set-group-ID and sticky bits are the old file's too, as
// its permissions are.
TEST(ReplaceFile, KeepsTheSpecialModeBits)
{
    const TempDir dir;
    const std::string path = dir.file("tool");
    for (const mode_t mode : {04755u, 02750u, 01644u, 07700u}) {
        SCOPED_TRACE(mode);
        writeFile(path, patternBytes(10, 3));
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        ASSERT_EQ(status.st_mode & 07777, mode) << "this file system does not keep these bits";

        const files::FileResult result =
            files::replaceFile(path, patternBytes(20, 4), files::AtLink::WriteTarget);
        ASSERT_TRUE(result) << files::describe(result);
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode);
        EXPECT_EQ(readFile(path), patternBytes(20, 4));
    }
}

// The names of the temporary files made in a watched folder since the last
// call, in the order they were made.
std::vector<std::string> temporariesMade(int watch)
{
    std::vector<std::string> names;
    alignas(inotify_event) char events[16 * 1024];
    while (true) {
        const ssize_t got = ::read(watch, events, sizeof events);
        if (got <= 0) {
            return names;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            const std::string name = event->len > 0 ? event->name : "";
            if ((event->mask & IN_CREATE) && name.find(".tmp-") != std::string::npos) {
                names.push_back(name);
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

// The temporary file is made anew, never opened where something already
// has its name: another run's file, a link planted to lead the write
// elsewhere, a link to nothing that opening would create. The next name is
// tried, and everything at the taken name stays as it was.
TEST(ReplaceFile, MakesItsTemporaryFileAnewAndTriesTheNextNameWhenOneIsTaken)
{
    const TempDir dir;
    const std::string path = dir.file("out.png");
    const std::string elsewhere = dir.file("elsewhere");
    const Bytes elsewhereBytes = patternBytes(40, 6);
    writeFile(elsewhere, elsewhereBytes);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_CREATE), 0);

    // The names end in a counter: one replacement shows where it stands.
    ASSERT_TRUE(files::replaceFile(path, patternBytes(10, 1), files::AtLink::Refuse));
    std::vector<std::string> made = temporariesMade(watch);
    ASSERT_EQ(made.size(), 1u);
    const std::string prefix = ".out.png.tmp-" + std::to_string(::getpid()) + "-";
    ASSERT_EQ(made[0].rfind(prefix, 0), 0u) << made[0];
    unsigned long counter = std::stoul(made[0].substr(prefix.size()));

    enum class Planted { File, LinkToAFile, LinkToNothing };
    for (const Planted planted : {Planted::File, Planted::LinkToAFile, Planted::LinkToNothing}) {
        SCOPED_TRACE(static_cast<int>(planted));
        const std::string taken = dir.file(prefix + std::to_string(counter + 1));
        const Bytes takenBytes = patternBytes(30, 7);
        switch (planted) {
        case Planted::File: writeFile(taken, takenBytes); break;
        case Planted::LinkToAFile: fs::create_symlink(elsewhere, taken); break;
        case Planted::LinkToNothing: fs::create_symlink(dir.file("nothing"), taken); break;
        }
        temporariesMade(watch);

        const Bytes fresh = patternBytes(100, 8);
        const files::FileResult result = files::replaceFile(path, fresh, files::AtLink::Refuse);
        ASSERT_TRUE(result) << files::describe(result);
        EXPECT_EQ(readFile(path), fresh);
        EXPECT_FALSE(fs::is_symlink(path));
        made = temporariesMade(watch);
        EXPECT_EQ(made, std::vector<std::string>{prefix + std::to_string(counter + 2)});
        counter += 2;

        switch (planted) {
        case Planted::File:
            EXPECT_EQ(readFile(taken), takenBytes);
            break;
        case Planted::LinkToAFile:
            EXPECT_TRUE(fs::is_symlink(taken));
            break;
        case Planted::LinkToNothing:
            EXPECT_TRUE(fs::is_symlink(taken));
            EXPECT_FALSE(fs::exists(dir.file("nothing")));
            break;
        }
        EXPECT_EQ(readFile(elsewhere), elsewhereBytes);
    }
    ::close(watch);
}

TEST(ReplaceFile, FlushesTheFolderNowOrLeavesItToOneFlushLater)
{
    const TempDir dir;
    files::ReplacementJob job;
    struct Case {
        bool inJob;
        int flushes;
    };
    for (const Case& c : {Case{false, 2}, Case{true, 1}}) {
        SCOPED_TRACE(c.flushes);
        testsupport::ScopedCallPlan plan({});
        const Bytes fresh = patternBytes(100, c.flushes);
        const files::FileResult result =
            c.inJob ? job.replace(dir.file("out.png"), fresh, files::AtLink::Refuse)
                    : files::replaceFile(dir.file("out.png"), fresh, files::AtLink::Refuse);
        ASSERT_TRUE(result) << files::describe(result);
        EXPECT_EQ(readFile(dir.file("out.png")), fresh);
        EXPECT_EQ(plan.counts().fsync, c.flushes);
        EXPECT_EQ(plan.counts().rename, 1);
    }

    {
        testsupport::ScopedCallPlan plan({});
        EXPECT_TRUE(files::flushFolder(dir.path()));
        EXPECT_EQ(plan.counts().fsync, 1);
    }
    {
        testsupport::ScopedCallPlan plan({.fsync = {failWith(EIO)}});
        const files::FileResult failed = files::flushFolder(dir.path());
        EXPECT_EQ(failed.fault, files::FileFault::FolderFlushFailed);
        EXPECT_EQ(failed.path, dir.path());
        EXPECT_EQ(failed.systemError, "Input/output error");
    }
    {
        // A file system that cannot flush a folder says so with EINVAL:
        // there is nothing more to do there.
        testsupport::ScopedCallPlan plan({.fsync = {failWith(EINVAL)}});
        EXPECT_TRUE(files::flushFolder(dir.path()));
    }
    const files::FileResult missing = files::flushFolder(dir.file("nowhere"));
    EXPECT_EQ(missing.fault, files::FileFault::FolderOpenFailed);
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
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string path = dir.file("rom.gbc");
    const std::string stale = dir.file(".rom.gbc.tmp-" + std::to_string(gone) + "-0");
    const std::string live = dir.file(".rom.gbc.tmp-" + std::to_string(::getpid()) + "-77");
    const std::string other = dir.file(".rom.gbc.tmp-notes");
    const std::string notAProcess = dir.file(".rom.gbc.tmp-x1-0");
    const std::string otherFile = dir.file(".other.gbc.tmp-" + std::to_string(gone) + "-0");
    const std::string noCounter = dir.file(".rom.gbc.tmp-" + std::to_string(gone));
    for (const std::string& name : {stale, live, other, otherFile, notAProcess, noCounter}) {
        writeFile(name, {1});
    }
    const auto sorted = [](std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    };
    ASSERT_TRUE(files::replaceFile(path, std::vector<std::uint8_t>{7, 8}, files::AtLink::Refuse));
    EXPECT_EQ(testsupport::folderNames(dir.path()),
              sorted({".other.gbc.tmp-" + std::to_string(gone) + "-0", ".rom.gbc.tmp-" + std::to_string(gone),
                      ".rom.gbc.tmp-" + std::to_string(::getpid()) + "-77", ".rom.gbc.tmp-notes", ".rom.gbc.tmp-x1-0",
                      "rom.gbc"}));

    // A job reads the folder at its first replacement there, and removes
    // the stale files of each name it replaces; one that appears later is
    // left to the next job.
    writeFile(stale, {1});
    files::ReplacementJob job;
    ASSERT_TRUE(job.replace(path, std::vector<std::uint8_t>{9}, files::AtLink::Refuse));
    const std::string later = dir.file(".other.gbc.tmp-" + std::to_string(gone) + "-1");
    writeFile(later, {1});
    ASSERT_TRUE(job.replace(dir.file("other.gbc"), std::vector<std::uint8_t>{9}, files::AtLink::Refuse));
    EXPECT_EQ(testsupport::folderNames(dir.path()),
              sorted({".other.gbc.tmp-" + std::to_string(gone) + "-1", ".rom.gbc.tmp-" + std::to_string(gone),
                      ".rom.gbc.tmp-" + std::to_string(::getpid()) + "-77", ".rom.gbc.tmp-notes", ".rom.gbc.tmp-x1-0",
                      "other.gbc", "rom.gbc"}));
}

// A temporary file whose process runs as another user is not stale: the
// system refuses to signal that process (EPERM), but it is there, and may
// still be writing. Process 1 is root's; the replacement runs in a child
// that is another user for good, since signalling goes by the real user.
TEST(ReplaceFile, LeavesTheTemporaryFileOfAnotherUsersRunAlone)
{
    constexpr int kNotAnotherUser = 3;
    const TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const std::string path = dir.file("rom.gbc");
    writeFile(dir.file(".rom.gbc.tmp-1-0"), {1});
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(kNotAnotherUser);
        }
        if (::kill(1, 0) == 0 || errno != EPERM) {
            ::_exit(kNotAnotherUser);
        }
        ::_exit(files::replaceFile(path, std::vector<std::uint8_t>{7, 8}, files::AtLink::Refuse) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNotAnotherUser) {
        GTEST_SKIP() << "the child could not become a user that may not signal process 1";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the replacement failed";
    EXPECT_EQ(folderNames(dir), (std::vector<std::string>{".rom.gbc.tmp-1-0", "rom.gbc"}));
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
    const bool hasDevice = !testsupport::makeNullDevice(device);
    if (hasDevice) {
        fs::create_symlink(device, dir.file("link"));
        targets.push_back(device);
        targets.push_back(dir.file("link"));
    }
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        const files::FileResult result = files::replaceFile(target, patternBytes(10, 5), files::AtLink::WriteTarget);
        EXPECT_EQ(result.fault, files::FileFault::NotRegularFile);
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

// An output made anew is never written through a link: a link to a file, to
// nothing or to a folder is refused and left as it is, with what it names. A
// file edited in place is written where its link leads, the link kept.
TEST(ReplaceFile, RefusesALinkAsAnOutputOrWritesWhereItLeads)
{
    const TempDir dir;
    const std::string named = dir.file("named.gbc");
    const Bytes kept = patternBytes(40, 7);
    writeFile(named, kept);
    fs::create_directory(dir.file("folder"));
    struct Case {
        std::string link;
        std::string says;
        std::string message;
    };
    const std::vector<Case> cases = {
        {dir.file("to-file.png"), "named.gbc",
         " is a symbolic link (to \"named.gbc\"); nothing is written through a link, so the link and what it names "
         "were left as they were. Name a regular file or a new one."},
        {dir.file("dangling.png"), "nowhere.png",
         " is a symbolic link (to \"nowhere.png\", which does not exist); nothing is written through a link, so the "
         "link was left as it was and no file was made. Name a regular file or a new one."},
        {dir.file("to-folder.png"), "folder",
         " is a symbolic link (to \"folder\"); nothing is written through a link, so the link and what it names were "
         "left as they were. Name a regular file or a new one."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        fs::create_symlink(c.says, c.link);
        files::ReplacementJob job;
        for (const files::FileResult& result :
             {files::refuseLink(c.link), files::replaceFile(c.link, patternBytes(10, 1), files::AtLink::Refuse),
              job.replace(c.link, patternBytes(10, 1), files::AtLink::Refuse)}) {
            EXPECT_EQ(result.fault, files::FileFault::IsLink);
            EXPECT_EQ(files::describe(result), "\"" + c.link + "\"" + c.message);
        }
        EXPECT_EQ(fs::read_symlink(c.link), c.says);
        fs::remove(c.link);
    }
    EXPECT_EQ(readFile(named), kept);
    EXPECT_EQ(folderNames(dir), (std::vector<std::string>{"folder", "named.gbc"}));
    EXPECT_TRUE(fs::is_empty(dir.file("folder")));
    EXPECT_TRUE(files::refuseLink(named));
    EXPECT_TRUE(files::refuseLink(dir.file("new.png")));

    // A link that leads round in a loop names no file to write.
    fs::create_symlink("loop-b", dir.file("loop-a"));
    fs::create_symlink("loop-a", dir.file("loop-b"));
    const files::FileResult loop =
        files::replaceFile(dir.file("loop-a"), patternBytes(10, 1), files::AtLink::WriteTarget);
    EXPECT_EQ(loop.fault, files::FileFault::CheckFailed);
    EXPECT_EQ(loop.systemError, "Too many levels of symbolic links");
    EXPECT_TRUE(fs::is_symlink(dir.file("loop-a")));
}

// A link whose file's whole name is longer than the system resolves (each
// link's own text is short enough) cannot be followed to a name: the
// replacement is refused, and the link is not replaced by a file.
TEST(ReplaceFile, ALinkThatCannotBeResolvedIsNotReplaced)
{
    const TempDir dir;
    const std::string level(220, 'd');
    // Two links of ten levels each: 2,210 bytes of name each, and more than
    // PATH_MAX once both are followed.
    std::string tenLevels;
    for (int i = 0; i < 10; ++i) {
        tenLevels += level + "/";
    }
    fs::create_directories(dir.path() / tenLevels);
    const fs::path inner = dir.path() / tenLevels;
    const std::error_code none;
    std::error_code made;
    // The second half, relative to the first, so that no path the test
    // makes is longer than PATH_MAX itself.
    const std::string here = fs::current_path().string();
    ASSERT_EQ(::chdir(inner.c_str()), 0);
    fs::create_directories(tenLevels, made);
    writeFile(tenLevels + "rom.gbc", patternBytes(30, 2));
    fs::create_symlink(tenLevels + "rom.gbc", "second", made);
    ASSERT_EQ(::chdir(here.c_str()), 0);
    ASSERT_EQ(made, none);
    const std::string link = dir.file("first");
    fs::create_symlink(tenLevels + "second", link);
    ASSERT_EQ(readFile(link), patternBytes(30, 2)) << "the link leads to the file";

    const files::FileResult result = files::replaceFile(link, patternBytes(30, 4), files::AtLink::WriteTarget);
    EXPECT_EQ(result.fault, files::FileFault::CheckFailed);
    EXPECT_EQ(result.systemError, "File name too long");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile(link), patternBytes(30, 2));
}

// Every fault is named by the call that failed: a look at the name before
// the replacement is not a file that cannot be made, and a folder's close
// after its flush is not a flush.
TEST(ReplaceFile, NamesTheCallThatFailed)
{
    struct Case {
        std::string name;
        CallPlan plan;
        files::FileFault fault;
        std::string message;  // after the quoted path
        bool written;
    };
    const std::vector<Case> cases = {
        {"lstat", {.lstat = {failWith(EIO)}}, files::FileFault::CheckFailed,
         " cannot be written: what stands at that name could not be looked at (Input/output error). Nothing was made "
         "or changed.", false},
        {"stat", {.stat = {failWith(EACCES)}}, files::FileFault::CheckFailed,
         " cannot be written: what stands at that name could not be looked at (Permission denied). Nothing was made "
         "or changed.", false},
        {"folder flush", {.fsync = {{}, failWith(EIO)}}, files::FileFault::FolderFlushFailed,
         " was written, but its folder could not be flushed to the storage device (Input/output error), so after a "
         "crash the folder may not show the new file.", true},
        {"folder close", {.close = {{}, failWith(EIO)}}, files::FileFault::FolderCloseFailed,
         " was written, but its folder could not be closed after its flush to the storage device (Input/output "
         "error).", true},
    };
    for (const Case& c : cases) {
        for (const files::AtLink atLink : {files::AtLink::Refuse, files::AtLink::WriteTarget}) {
            SCOPED_TRACE(c.name + (atLink == files::AtLink::Refuse ? ", links refused" : ", links followed"));
            const TempDir dir;
            const std::string path = dir.file("out.png");
            const Bytes fresh = patternBytes(100, 3);
            files::FileResult result;
            {
                testsupport::ScopedCallPlan plan(c.plan);
                result = files::replaceFile(path, fresh, atLink);
            }
            EXPECT_EQ(result.fault, c.fault);
            EXPECT_EQ(files::describe(result), "\"" + path + "\"" + c.message);
            EXPECT_EQ(files::newFileInPlace(result), c.written);
            if (c.written) {
                EXPECT_EQ(readFile(path), fresh);
                EXPECT_EQ(folderNames(dir), std::vector<std::string>{"out.png"});
            } else {
                EXPECT_EQ(folderNames(dir), std::vector<std::string>{});
            }
        }
    }
}

TEST(ReadWholeFile, StopsAtTheLimitOrWhenTheCallerHasSeenEnough)
{
    const TempDir dir;
    writeFile(dir.file("limit"), patternBytes(1000, 6));
    writeFile(dir.file("over"), patternBytes(1001, 6));
    const files::KeepReading always = [](std::span<const std::uint8_t>) { return true; };

    files::Bytes bytes;
    ASSERT_TRUE(files::readWholeFile(dir.file("limit"), 1000, bytes, always));
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), patternBytes(1000, 6));

    const files::FileResult over = files::readWholeFile(dir.file("over"), 1000, bytes, always);
    EXPECT_EQ(over.fault, files::FileFault::TooLarge);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(files::describe(over), "\"" + dir.file("over") + "\" holds more than 1000 bytes, the most that is read.");

    // A stream is read no further than one byte past the limit, however
    // many reads that takes: the rest is left where it was.
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    ASSERT_GE(::fcntl(pipeEnds[1], F_SETPIPE_SZ, 1 << 20), 200'000);
    const Bytes piped = patternBytes(200'000, 4);
    ASSERT_EQ(::write(pipeEnds[1], piped.data(), piped.size()), 200'000);
    ::close(pipeEnds[1]);
    const files::FileResult overPipe =
        files::readWholeStream(pipeEnds[0], "standard input", 150'000, bytes, always);
    EXPECT_EQ(overPipe.fault, files::FileFault::TooLarge);
    std::vector<std::uint8_t> rest(200'000);
    EXPECT_EQ(::read(pipeEnds[0], rest.data(), rest.size()), 200'000 - 150'001);
    ::close(pipeEnds[0]);

    // An endless stream: the caller turns it away on its first bytes.
    int reads = 0;
    const int endless = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(endless, 0);
    const files::FileResult zero = files::readWholeStream(endless, "/dev/zero", 1 << 30, bytes, [&reads](auto soFar) {
        ++reads;
        return soFar.size() < 8;
    });
    ::close(endless);
    EXPECT_TRUE(zero);
    EXPECT_EQ(reads, 1);
    EXPECT_GE(bytes.size(), 8u);

    const files::FileResult missing = files::readWholeFile(dir.file("gone"), 10, bytes, always);
    EXPECT_EQ(files::describe(missing), "\"" + dir.file("gone") + "\" cannot be read: it does not exist.");
}

// A failed replacement whose new file cannot be removed again says where
// that file is, instead of that nothing was made.
TEST(ReplaceFile, NamesTheNewFileItCouldNotRemoveAgain)
{
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "over an earlier file" : "a new file");
        const TempDir dir;
        const std::string path = dir.file("out.png");
        if (existed) {
            writeFile(path, patternBytes(20, 1));
        }
        files::FileResult result;
        {
            testsupport::ScopedCallPlan plan({.fsync = {failWith(EIO)}, .unlink = {failWith(EROFS)}});
            result = files::replaceFile(path, patternBytes(100, 3), files::AtLink::Refuse);
        }
        EXPECT_EQ(result.fault, files::FileFault::FlushFailed);
        ASSERT_EQ(fs::path(result.temporaryLeft).parent_path(), dir.path());
        const std::string left = fs::path(result.temporaryLeft).filename().string();
        EXPECT_EQ(left.rfind(".out.png.tmp-", 0), 0u) << left;
        EXPECT_EQ(files::describe(result),
                  "\"" + path + "\" could not be written: the new bytes could not be flushed to the storage device "
                  "(Input/output error)." + (existed ? " \"" + path + "\" was left as it was" : " No file took its name") +
                      ", but the new file beside it, \"" + result.temporaryLeft +
                      "\", could not be removed again (Read-only file system) and is still there.");
        EXPECT_EQ(folderNames(dir), existed ? (std::vector<std::string>{left, "out.png"}) : std::vector<std::string>{left});
    }
}

// A read names the call that failed: the look at the opened file, or its
// close after every byte was read; either way nothing read is handed on.
TEST(ReadWholeFile, NamesTheCallThatFailed)
{
    const TempDir dir;
    const std::string path = dir.file("in.png");
    writeFile(path, patternBytes(50, 2));
    struct Case {
        std::string name;
        CallPlan plan;
        files::FileFault fault;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"fstat", {.fstat = {failWith(EIO)}}, files::FileFault::StatusFailed,
         " was opened, but what it is could not be learnt (Input/output error): nothing was read."},
        {"close", {.close = {failWith(EIO)}}, files::FileFault::ReadCloseFailed,
         " could not be read: it could not be closed after the read (Input/output error), so what was read is not "
         "used."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files::Bytes bytes;
        files::FileResult result;
        {
            testsupport::ScopedCallPlan plan(c.plan);
            result = files::readWholeFile(path, 1000, bytes, [](std::span<const std::uint8_t>) { return true; });
        }
        EXPECT_EQ(result.fault, c.fault);
        EXPECT_EQ(files::describe(result), "\"" + path + "\"" + c.message);
        EXPECT_TRUE(bytes.empty());
    }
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

// Every byte was read, but the close after the last read failed: a file
// system may tell a read error there (NFS does), so the file is refused.
TEST(ReadWholeFile, RefusesAFileWhoseCloseFails)
{
    const TempDir dir;
    writeFile(dir.file("held"), patternBytes(100, 2));
    const auto always = [](std::span<const std::uint8_t>) { return true; };
    files::Bytes bytes;
    files::FileResult result;
    {
        testsupport::ScopedCallPlan plan({.close = {failWith(EIO)}});
        result = files::readWholeFile(dir.file("held"), 1000, bytes, always);
        EXPECT_EQ(plan.counts().close, 1);
    }
    EXPECT_FALSE(result);
    EXPECT_EQ(result.systemError, "Input/output error");
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(files::describe(result).rfind("\"" + dir.file("held") + "\" ", 0), 0u) << files::describe(result);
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        files::Bytes bytes = {1, 2, 3};
        const files::FileResult result = files::readWholeFile(c.path, 1000, bytes, always);
        EXPECT_EQ(result.fault, files::FileFault::NotRegularFile);
        EXPECT_TRUE(bytes.empty());
        EXPECT_EQ(files::describe(result), "\"" + c.path + "\" is " + c.kind + ", not a file: nothing was read.");
    }
    ::alarm(0);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

}  // namespace
