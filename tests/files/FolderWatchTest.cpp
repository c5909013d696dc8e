/*
 * Tests of a folder watch on real temporary folders. Each test that gets a watch takes it from
 * watchFolder, changes the folder, then calls waitForChange with the watched names and a settle
 * time, and checks whether the answer is Changed, Stopped or Gone. The order matters: the watch
 * stands before the change under test, so what happens between the two calls must be remembered
 * for the wait. Stop signals are process-wide state that a watch takes over while it lives, so the
 * tests also check that they are given back.
 */
#include "files/FolderWatch.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::TempDir;
using testsupport::writeFile;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

const std::vector<std::string> kWatched = {"manifest.txt", "00-hero.png"};

std::unique_ptr<files::FolderWatch> watching(const TempDir& dir)
{
    std::string problem;
    std::unique_ptr<files::FolderWatch> watch = files::watchFolder(dir.path().string(), problem);
    EXPECT_NE(watch, nullptr) << problem;
    return watch;
}

// Asks this thread to stop after a while, as Ctrl-C would, from another
// thread, so that a wait that sees no change still ends.
std::thread stopAfter(milliseconds wait)
{
    // The capture runs pthread_self() on the calling thread, so the signal goes to the test's
    // thread and not to this helper. The caller must join the returned thread.
    return std::thread([thread = pthread_self(), wait] {
        std::this_thread::sleep_for(wait);
        pthread_kill(thread, SIGTERM);
    });
}

// Every way a save reaches a watched name ends a wait, though made while
// nobody waited.
TEST(FolderWatch, EveryKindOfSaveOfAWatchedNameEndsAWait)
{
    const std::vector<std::pair<const char*, std::function<void(const TempDir&)>>> saves = {
        {"a new file renamed over it",
         [](const TempDir& dir) {
             // The .new name is not in kWatched, so only the rename can end the wait.
             writeFile(dir.file("00-hero.png.new"), {1, 2});
             std::filesystem::rename(dir.file("00-hero.png.new"), dir.file("00-hero.png"));
         }},
        {"written in place",
         [](const TempDir& dir) {
             // Opened without O_CREAT or O_TRUNC, so the one byte written is the only change to
             // the file that is already there.
             const int fd = ::open(dir.file("00-hero.png").c_str(), O_WRONLY);
             ASSERT_EQ(::write(fd, "x", 1), 1);
             ::close(fd);
         }},
        {"made anew", [](const TempDir& dir) { writeFile(dir.file("manifest.txt"), {1}); }},
        {"removed", [](const TempDir& dir) { std::filesystem::remove(dir.file("00-hero.png")); }},
        {"renamed away",
         [](const TempDir& dir) { std::filesystem::rename(dir.file("00-hero.png"), dir.file("old.png")); }},
    };
    for (const auto& [name, save] : saves) {
        SCOPED_TRACE(name);
        const TempDir dir;
        // Written before the watch is made, so this write cannot be the change that the wait
        // reports.
        writeFile(dir.file("00-hero.png"), {0});
        const auto watch = watching(dir);
        save(dir);
        const files::FolderWait wait = watch->waitForChange(kWatched, milliseconds(10));
        EXPECT_EQ(wait.change, files::FolderChange::Changed);
        EXPECT_EQ(wait.problem, "");
    }
}

// A save in steps ends one wait, the settle time after its last step.
TEST(FolderWatch, AWaitEndsTheSettleTimeAfterTheLastChange)
{
    const TempDir dir;
    const auto watch = watching(dir);
    constexpr milliseconds kSettle{300};
    // The start counts as step 0, so the gap before the first delayed write is checked as well.
    std::vector<Clock::time_point> steps = {Clock::now()};
    writeFile(dir.file("00-hero.png"), {0});
    std::thread later([&dir, &steps] {
        for (std::uint8_t step = 1; step <= 3; ++step) {
            std::this_thread::sleep_for(milliseconds(30));
            writeFile(dir.file("00-hero.png"), {step});
            steps.push_back(Clock::now());
        }
    });
    const files::FolderWait wait = watch->waitForChange(kWatched, kSettle);
    const Clock::time_point ended = Clock::now();
    // The other thread appends to steps without a lock, so the vector may be read only after this
    // join.
    later.join();
    EXPECT_EQ(wait.change, files::FolderChange::Changed);
    for (std::size_t step = 1; step < steps.size(); ++step) {
        // With a gap of 300 ms or more the wait could rightly end between two steps, and the check
        // below would prove nothing. Normally the gaps are about 30 ms, so the wait ends some 390
        // ms after the start.
        ASSERT_LT(steps[step] - steps[step - 1], kSettle) << "the machine held the steps apart longer than the settle time";
    }
    EXPECT_GE(ended, steps.back() + kSettle);
}

// Other files of the folder, and a temporary file of a save before its
// rename, end no wait.
TEST(FolderWatch, OtherNamesEndNoWait)
{
    const TempDir dir;
    const auto watch = watching(dir);
    writeFile(dir.file("notes.txt"), {1});
    // This name and the next begin with a watched name, so a match on the prefix alone would show
    // up here.
    writeFile(dir.file("00-hero.png.new"), {1});
    writeFile(dir.file("manifest.txt~"), {1});
    // The stop comes at 150 ms, well past the 10 ms settle time: a name wrongly counted as watched
    // would end the wait as Changed first.
    std::thread stop = stopAfter(milliseconds(150));
    const files::FolderWait wait = watch->waitForChange(kWatched, milliseconds(10));
    stop.join();
    EXPECT_EQ(wait.change, files::FolderChange::Stopped);
}

// A stop request ends the wait at once, even with a change settling, and
// is taken by the watch instead of ending the process; once the watch is
// gone, the requests reach the program again.
TEST(FolderWatch, AStopRequestEndsTheWaitAndNotTheProgram)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const TempDir dir;
        {
            const auto watch = watching(dir);
            writeFile(dir.file("manifest.txt"), {1});
            // Raised before the wait begins, so the watch must hold the request until then.
            // Untaken, the signal's default action would end the test program.
            ASSERT_EQ(::raise(signal), 0);
            const Clock::time_point start = Clock::now();
            const files::FolderWait wait = watch->waitForChange(kWatched, milliseconds(5000));
            EXPECT_EQ(wait.change, files::FolderChange::Stopped);
            // Half the settle time: a wait that let the manifest change settle first would take
            // about 5000 ms.
            EXPECT_LT(Clock::now() - start, milliseconds(2500));
            // One that comes after the last wait is taken too.
            ASSERT_EQ(::raise(signal), 0);
        }
        sigset_t blocked;
        // With a null set the call changes nothing and only reads the thread's mask. Getting this
        // far also shows that the second signal was used up, since a pending one would end the
        // process once unblocked.
        ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &blocked), 0);
        EXPECT_FALSE(sigismember(&blocked, signal));
    }
}

TEST(FolderWatch, TheFolderRemovedOrMovedAwayEndsTheWatch)
{
    const std::vector<std::pair<const char*, std::function<void(const std::filesystem::path&)>>> goings = {
        {"removed", [](const std::filesystem::path& folder) { std::filesystem::remove_all(folder); }},
        {"moved away",
         [](const std::filesystem::path& folder) { std::filesystem::rename(folder, folder.string() + "-moved"); }},
    };
    for (const auto& [name, go] : goings) {
        SCOPED_TRACE(name);
        const TempDir dir;
        // A folder inside the temporary one, so that "art-moved" also stays within what the test
        // owns.
        const std::filesystem::path folder = dir.path() / "art";
        std::filesystem::create_directory(folder);
        writeFile((folder / "00-hero.png").string(), {0});
        std::string problem;
        const auto watch = files::watchFolder(folder.string(), problem);
        ASSERT_NE(watch, nullptr) << problem;
        go(folder);
        // Asked twice, because Gone is lasting: a later wait gives the same answer and message
        // instead of blocking. In the removed case 00-hero.png, a watched name, is deleted too,
        // yet the answer is Gone and not Changed.
        for (int wait = 0; wait < 2; ++wait) {
            const files::FolderWait gone = watch->waitForChange(kWatched, milliseconds(5000));
            EXPECT_EQ(gone.change, files::FolderChange::Gone);
            EXPECT_EQ(gone.problem, "\"" + folder.string() + "\" was removed or moved away.");
        }
    }
}

TEST(FolderWatch, WhatIsNoFolderCannotBeWatched)
{
    const TempDir dir;
    writeFile(dir.file("a-file"), {1});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {dir.file("missing"), "\"" + dir.file("missing") + "\" does not exist."},
        {dir.file("a-file"), "\"" + dir.file("a-file") + "\" is not a folder."},
    };
    for (const auto& [path, told] : cases) {
        std::string problem;
        // A refusal is a null watch with the reason in problem, which starts empty for each case
        // so that no earlier text can pass the check.
        EXPECT_EQ(files::watchFolder(path, problem), nullptr);
        EXPECT_EQ(problem, told);
    }
}

}  // namespace
