#include "rom/RomLock.h"

#include "tests/support/NodeFixtures.h"
#include "tests/support/SystemCallFaults.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::TempDir;
using testsupport::writeFile;

// A lock held on the file at path by a descriptor of its own, as another
// run of the tool would hold it.
class HeldLock {
public:
    explicit HeldLock(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        EXPECT_GE(fd_, 0) << path;
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    ~HeldLock() { release(); }

    void release()
    {
        // A test may release early and the destructor then calls this again; the -1 keeps it from
        // closing a descriptor number that has since been reused.
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_;
};

bool lockedByAnother(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // LOCK_NB makes a taken lock fail at once. If the probe does get the lock, the close below
    // drops it again.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

TEST(RomLock, HeldUntilDestroyedAndRefusedAfterABoundedWait)
{
    const TempDir dir;
    const std::string path = dir.file("rom.gbc");
    writeFile(path, {1, 2, 3});
    {
        rom::RomLock lock;
        ASSERT_EQ(files::describe(rom::lockRom(path, lock)), "");
        EXPECT_TRUE(lock.held());
        EXPECT_TRUE(lockedByAnother(path));

        rom::RomLock second;
        const auto start = std::chrono::steady_clock::now();
        const std::string refused = files::describe(rom::lockRom(path, second, std::chrono::milliseconds(200)));
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
        EXPECT_EQ(refused, "\"" + path + "\" is being written by another run of this tool; this one waited 200 ms for "
                           "its lock, then gave up.");
        EXPECT_FALSE(second.held());
    }
    EXPECT_FALSE(lockedByAnother(path));
}

// A caller that is told of the wait (the editor keeps its window painted) is
// told only while another holds the lock, again and again, and learns
// whether the wait ran out.
TEST(RomLock, TheOneWhoWaitsIsToldOnlyWhileTheLockIsHeld)
{
    const TempDir dir;
    const std::string path = dir.file("rom.gbc");
    writeFile(path, {1, 2, 3});
    int told = 0;
    const auto tell = [&told] { ++told; };
    {
        rom::RomLock free;
        EXPECT_EQ(files::describe(rom::lockRom(path, free, std::chrono::milliseconds(200), tell)), "");
        EXPECT_EQ(told, 0);
        EXPECT_FALSE(free.waitedOut());
    }
    HeldLock other(path);
    rom::RomLock lock;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(files::describe(rom::lockRom(path, lock, std::chrono::milliseconds(200), tell)), "");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_TRUE(lock.waitedOut());
    EXPECT_FALSE(lock.held());
    EXPECT_GE(told, 3) << "told too seldom to keep a window painted";

    // Freed while the caller is being told: the lock is taken, no wait ran out.
    told = 0;
    EXPECT_EQ(files::describe(rom::lockRom(path, lock, std::chrono::milliseconds(5000), [&] {
                  if (++told == 3) other.release();
              })),
              "");
    EXPECT_EQ(told, 3);
    EXPECT_TRUE(lock.held());
    EXPECT_FALSE(lock.waitedOut());
    // A missing file is no wait that ran out.
    rom::RomLock missing;
    EXPECT_NE(files::describe(rom::lockRom(dir.file("gone.gbc"), missing, std::chrono::milliseconds(100), tell)),
              "");
    EXPECT_FALSE(missing.waitedOut());
}

// The run waited for replaces the ROM with a new file and lets go: the lock
// that is then taken is on the new file, the one the name leads to.
TEST(RomLock, AWaitThatEndsOnAReplacedFileLocksTheNewOne)
{
    const TempDir dir;
    const std::string path = dir.file("rom.gbc");
    writeFile(path, {1, 2, 3});
    HeldLock other(path);
    std::promise<std::string> result;
    rom::RomLock lock;
    std::thread waiter(
        [&] { result.set_value(files::describe(rom::lockRom(path, lock, std::chrono::milliseconds(5000)))); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string replacement = dir.file("new.gbc");
    writeFile(replacement, {4, 5, 6});
    ASSERT_EQ(std::rename(replacement.c_str(), path.c_str()), 0);
    other.release();
    waiter.join();
    EXPECT_EQ(result.get_future().get(), "");
    EXPECT_TRUE(lockedByAnother(path)) << "the lock is on the file that was replaced";
}

TEST(RomLock, AMissingRomOrAFifoIsRefusedWithoutWaiting)
{
    const TempDir dir;
    rom::RomLock lock;
    EXPECT_EQ(files::describe(rom::lockRom(dir.file("gone.gbc"), lock)),
              "\"" + dir.file("gone.gbc") + "\" does not exist.");
    const std::string fifo = dir.file("fifo.gbc");
    if (const auto unmade = testsupport::makeFifo(fifo)) GTEST_SKIP() << *unmade;
    EXPECT_EQ(files::describe(rom::lockRom(fifo, lock)), "\"" + fifo + "\" is not a regular file.");
    EXPECT_FALSE(lock.held());
}

// A look at the ROM that fails while it is locked is named as that look: not
// as a file that is not a regular one, nor as other runs that keep replacing
// it, which would be waited for to the end of the wait.
TEST(RomLock, ALookThatFailsIsNamedAtOnce)
{
    const TempDir dir;
    const std::string path = dir.file("rom.gbc");
    writeFile(path, std::vector<std::uint8_t>(64, 1));
    struct Case {
        std::string name;
        testsupport::CallPlan plan;  // the transfers' own check looks first: stat, then fstat
        std::string message;
    };
    const std::vector<Case> cases = {
        {"fstat", {.fstat = {{}, testsupport::failWith(EIO)}},
         " was opened to be locked, but what it is could not be learnt: Input/output error."},
        {"stat", {.stat = {{}, testsupport::failWith(EIO)}},
         " could not be looked at once it was locked: Input/output error."},
        // No file at the name: a replacement under way, so the lock is tried
        // again, and taken.
        {"stat finds no file", {.stat = {{}, testsupport::failWith(ENOENT)}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rom::RomLock lock;
        std::string refused;
        {
            testsupport::ScopedCallPlan plan(c.plan);
            refused = files::describe(rom::lockRom(path, lock, std::chrono::milliseconds(2000)));
        }
        EXPECT_EQ(refused, c.message.empty() ? std::string() : "\"" + path + "\"" + c.message);
        EXPECT_EQ(lock.held(), c.message.empty());
    }
}

// No file at the name each time the lock is taken, until the wait is over:
// other runs kept replacing it, and the wait ran out.
TEST(RomLock, AFileReplacedUntilTheWaitEndsIsGivenUp)
{
    const TempDir dir;
    const std::string path = dir.file("rom.gbc");
    writeFile(path, std::vector<std::uint8_t>(64, 1));
    rom::RomLock lock;
    std::string refused;
    {
        testsupport::ScopedCallPlan plan({.stat = {{}, testsupport::failWith(ENOENT)}});
        refused = files::describe(rom::lockRom(path, lock, std::chrono::milliseconds(0)));
    }
    EXPECT_EQ(refused, "\"" + path + "\" kept being replaced by other runs of this tool for 0 ms; gave up waiting.");
    EXPECT_TRUE(lock.waitedOut());
    EXPECT_FALSE(lock.held());
}

}  // namespace
