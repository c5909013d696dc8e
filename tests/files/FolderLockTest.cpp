#include "files/FolderLock.h"

#include "tests/support/SystemCallFaults.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <sys/file.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::TempDir;
using std::chrono::milliseconds;

// The lock that another run of the tool could take on folder now, or -1.
int tryOther(const std::string& folder, int kind)
{
    // A flock lock belongs to the open file description, so a fresh open conflicts with locks held
    // elsewhere in this same process. The caller owns the returned descriptor, and closing it lets
    // the lock go.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // LOCK_NB makes a refused lock return at once instead of waiting for the holder.
    if (fd >= 0 && ::flock(fd, kind | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A writer has the folder alone; readers share it with each other but not
// with a writer. A lock refused after its wait says so.
TEST(FolderLock, AWriterHasTheFolderAloneAndReadersShareIt)
{
    const TempDir dir;
    const std::string folder = dir.path();
    {
        // The enclosing block matters: the lock has to go with this object before the next part
        // asks for the folder.
        files::FolderLock writer;
        ASSERT_EQ(files::lockFolder(folder, files::FolderUse::Writing, writer), "");
        EXPECT_TRUE(writer.held());
        EXPECT_EQ(tryOther(folder, LOCK_SH), -1);

        files::FolderLock reader;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(files::lockFolder(folder, files::FolderUse::Reading, reader, milliseconds(200)),
                  "\"" + folder + "\" is being written by another run of this tool; this one waited 200 ms for its "
                                  "lock, then gave up.");
        EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(200));
        EXPECT_FALSE(reader.held());
    }
    {
        files::FolderLock reader;
        ASSERT_EQ(files::lockFolder(folder, files::FolderUse::Reading, reader), "");
        const int otherReader = tryOther(folder, LOCK_SH);
        EXPECT_GE(otherReader, 0) << "readers share the folder";
        ::close(otherReader);

        files::FolderLock writer;
        // The raw shared lock is already closed, so the reader above is what stands in the way.
        EXPECT_EQ(files::lockFolder(folder, files::FolderUse::Writing, writer, milliseconds(50)),
                  "\"" + folder + "\" is being read or written by another run of this tool; this one waited 50 ms "
                                  "for its lock, then gave up.");
    }
    // An exclusive lock is refused by a shared and by an exclusive one alike, so getting it shows
    // that neither kind was left behind.
    const int free = tryOther(folder, LOCK_EX);
    EXPECT_GE(free, 0) << "the locks were let go with their objects";
    ::close(free);
}

// A lock that another run lets go of within the wait is taken then.
TEST(FolderLock, AWaitEndsWhenTheOtherRunLetsGo)
{
    const TempDir dir;
    const int other = tryOther(dir.path(), LOCK_EX);
    ASSERT_GE(other, 0);
    std::promise<std::string> result;
    files::FolderLock lock;
    // The wait needs its own thread, since this one has to let go of the lock meanwhile.
    std::thread waiter([&] {
        result.set_value(files::lockFolder(dir.path(), files::FolderUse::Reading, lock, milliseconds(5000)));
    });
    // Gives the waiter time to meet the held lock. Should it start later, it finds the folder free
    // and the test still passes.
    std::this_thread::sleep_for(milliseconds(100));
    ::close(other);
    EXPECT_EQ(result.get_future().get(), "");
    // Joining first makes sure the waiter has finished with the lock object before it is read
    // here.
    waiter.join();
    EXPECT_TRUE(lock.held());
}

// How many descriptors of this process are open on folder.
int descriptorsOn(const std::filesystem::path& folder)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(entry.path(), unreadable) == folder) {
            ++count;
        }
    }
    return count;
}

// The run waited for removes the folder, or puts another in its place, and
// lets go: the lock taken then would keep no run out of the folder the name
// leads to, so it is refused, saying what happened.
TEST(FolderLock, AFolderRemovedOrReplacedDuringTheWaitIsRefused)
{
    struct Case {
        std::string name;
        std::function<void(const std::filesystem::path&)> meanwhile;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"removed", [](const std::filesystem::path& folder) { std::filesystem::remove(folder); },
         " was removed while this run waited for its lock."},
        {"replaced",
         [](const std::filesystem::path& folder) {
             std::filesystem::rename(folder, folder.string() + "-old");
             std::filesystem::create_directory(folder);
         },
         " was replaced by another folder while this run waited for its lock."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const std::filesystem::path folder = dir.path() / "art";
        std::filesystem::create_directory(folder);
        const int other = tryOther(folder, LOCK_EX);
        ASSERT_GE(other, 0);
        std::promise<std::string> result;
        files::FolderLock lock;
        std::thread waiter([&] {
            result.set_value(files::lockFolder(folder, files::FolderUse::Writing, lock, milliseconds(10000)));
        });
        // The waiter has the folder open once a second descriptor is on it.
        for (int poll = 0; poll < 5000 && descriptorsOn(folder) < 2; ++poll) {
            std::this_thread::sleep_for(milliseconds(1));
        }
        c.meanwhile(folder);
        ::close(other);
        waiter.join();
        EXPECT_EQ(result.get_future().get(), "\"" + folder.string() + "\"" + c.message);
        EXPECT_FALSE(lock.held());
    }
}

// A look at the folder once it is locked that fails is named as that look.
TEST(FolderLock, ALookThatFailsOnceLockedIsNamed)
{
    const TempDir dir;
    struct Case {
        testsupport::CallPlan plan;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{.fstat = {testsupport::failWith(EIO)}},
         " was opened to be locked, but what it is could not be learnt: Input/output error."},
        {{.stat = {testsupport::failWith(EACCES)}}, " could not be looked at once it was locked: Permission denied."},
        {{.stat = {testsupport::failWith(ENOENT)}}, " was removed while this run waited for its lock."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        files::FolderLock lock;
        std::string refused;
        {
            testsupport::ScopedCallPlan plan(c.plan);
            refused = files::lockFolder(dir.path(), files::FolderUse::Reading, lock, milliseconds(1000));
        }
        EXPECT_EQ(refused, "\"" + dir.path().string() + "\"" + c.message);
        EXPECT_FALSE(lock.held());
        const int free = tryOther(dir.path(), LOCK_EX);
        EXPECT_GE(free, 0) << "the descriptor was let go";
        ::close(free);
    }
}

TEST(FolderLock, WhatIsNoFolderIsRefused)
{
    const TempDir dir;
    testsupport::writeFile(dir.file("file"), {1});
    files::FolderLock lock;
    EXPECT_EQ(files::lockFolder(dir.file("file"), files::FolderUse::Writing, lock),
              "\"" + dir.file("file") + "\" is not a folder.");
    EXPECT_EQ(files::lockFolder(dir.file("gone"), files::FolderUse::Reading, lock),
              "\"" + dir.file("gone") + "\" cannot be opened to be locked: No such file or directory.");
    EXPECT_FALSE(lock.held());
}

}  // namespace
