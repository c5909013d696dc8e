/*
 * Checks that lockFolder gives a writer sole use of a folder, lets readers share it, gives up
 * after its wait with a message, and refuses what is no folder. The part of another run is played
 * inside this process by raw flock calls on a second descriptor. An empty string from lockFolder
 * means the lock was taken.
 */
#include "FolderLock.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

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
