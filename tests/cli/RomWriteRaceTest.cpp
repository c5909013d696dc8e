#include "tests/cli/CliTestSupport.h"

#include "cli/Arguments.h"
#include "cli/Command.h"
#include "core/Quoted.h"
#include "core/SpriteFrame.h"
#include "rom/Catalogue.h"
#include "rom/FrameMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace clitest {
namespace {

// brimvale-sprite started in the background, its output caught in files,
// so that a test can kill it or start another beside it.
class Child {
public:
    Child(const std::vector<std::string>& arguments, const std::string& outPath, const std::string& errPath)
        : outPath_(outPath), errPath_(errPath)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::string program = BRIMVALE_SPRITE;
        std::vector<std::string> words = arguments;
        std::vector<char*> argv = {program.data()};
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
            ADD_FAILURE() << "cannot start " << program;
        }
        posix_spawn_file_actions_destroy(&actions);
    }

    void kill() const { ::kill(pid_, SIGKILL); }

    bool running() const
    {
        int status = 0;
        return pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == 0;
    }

    // The exit status, or -1 for a child that was killed.
    ToolRun wait() const
    {
        ToolRun run;
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) {
            run.exitCode = WEXITSTATUS(status);
        }
        run.out = text(outPath_);
        run.err = text(errPath_);
        return run;
    }

private:
    static std::string text(const std::string& path)
    {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string outPath_;
    std::string errPath_;
    pid_t pid_ = -1;
};

// rom with the catalogue frames of every sprite taken from source.
Bytes withFramesOf(Bytes rom, const Bytes& source, int firstSprite = 0, int lastSprite = 67)
{
    for (int sprite = firstSprite; sprite <= lastSprite; ++sprite) {
        const std::int64_t base = rom::catalogue()[static_cast<std::size_t>(sprite)].baseOffset;
        const std::int64_t end = base + rom::kFramesPerSprite * static_cast<std::int64_t>(modCore::kFrameBytes);
        std::copy(source.begin() + base, source.begin() + end, rom.begin() + base);
    }
    return rom;
}

// A folder that export-all wrote from a ROM of the given bytes.
std::string exportedFolder(const TempDir& dir, const std::string& name, const Bytes& rom)
{
    const std::string source = dir.file(name + ".gbc");
    writeFile(source, rom);
    const std::string folder = dir.file(name);
    const ToolRun run = runSprite({"export-all", source, folder});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return folder;
}

// Killed at 50 moments spread over the length of a run (seeded, so that a
// failure can be repeated), import-all leaves the ROM all old or all new.
TEST(RomWriteRace, ImportAllKilledAtAnyMomentLeavesTheRomAllOldOrAllNew)
{
    TempDir dir;
    const Bytes old = patternBytes(kFullRomSize, 1);
    const Bytes fresh = withFramesOf(old, patternBytes(kFullRomSize, 2));
    const std::string art = exportedFolder(dir, "art", fresh);
    const std::string rom = dir.file("rom.gbc");

    // The length of one whole run, measured here, on this machine's speed.
    writeFile(rom, old);
    const auto start = std::chrono::steady_clock::now();
    const ToolRun whole = runSprite({"import-all", rom, art});
    const auto length = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    ASSERT_EQ(readFile(rom), fresh);

    std::mt19937 random(21);
    std::uniform_int_distribution<long long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(length).count() * 5 / 4);
    int leftOld = 0;
    int leftNew = 0;
    for (int kill = 0; kill < 50; ++kill) {
        writeFile(rom, old);
        const long long delay = moment(random);
        const Child child({"import-all", rom, art}, dir.file("out.txt"), dir.file("err.txt"));
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        child.kill();
        child.wait();
        const Bytes after = readFile(rom);
        ASSERT_TRUE(after == old || after == fresh) << "killed after " << delay << " us, the ROM holds a mix";
        ++(after == old ? leftOld : leftNew);
    }
    // Both ends were reached: some kills came before the rename, some after.
    EXPECT_GT(leftOld, 0);
    EXPECT_GT(leftNew, 0);
    // A kill between the new file's making and its rename leaves it behind;
    // the next write removes what runs that are gone left.
    writeFile(rom, old);
    ASSERT_EQ(runSprite({"import-all", rom, art}).exitCode, 0);
    for (const std::string& name : testsupport::folderNames(dir.path())) {
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name << " was left";
    }
    RecordProperty("left_old", leftOld);
    RecordProperty("left_new", leftNew);
}

// Two import-all runs at once on one ROM: the ROM holds one folder's frames
// or the other's, never a mix, and each run's count is true of the ROM it
// found, the second having read the ROM as the first left it.
TEST(RomWriteRace, TwoImportAllAtOnceTakeTurns)
{
    TempDir dir;
    const Bytes old = patternBytes(kFullRomSize, 1);
    const Bytes first = withFramesOf(old, patternBytes(kFullRomSize, 2));
    // The second folder differs from the first in sprites 0 to 9 only.
    const Bytes second = withFramesOf(first, patternBytes(kFullRomSize, 3), 0, 9);
    const std::string artFirst = exportedFolder(dir, "first", first);
    const std::string artSecond = exportedFolder(dir, "second", second);
    const std::string rom = dir.file("rom.gbc");
    const std::string all = "408 frames changed in 68 sprites of 68.\n";
    const std::string tenSprites = "60 frames changed in 10 sprites of 68.\n";

    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        writeFile(rom, old);
        const Child one({"import-all", rom, artFirst}, dir.file("out1.txt"), dir.file("err1.txt"));
        const Child two({"import-all", rom, artSecond}, dir.file("out2.txt"), dir.file("err2.txt"));
        const ToolRun ranOne = one.wait();
        const ToolRun ranTwo = two.wait();
        ASSERT_EQ(ranOne.exitCode, 0) << ranOne.err;
        ASSERT_EQ(ranTwo.exitCode, 0) << ranTwo.err;
        const Bytes after = readFile(rom);
        ASSERT_TRUE(after == first || after == second) << "the ROM holds a mix of both folders";
        // The one that went last found the other's frames in the ROM.
        if (after == first) {
            EXPECT_EQ(ranTwo.out, all);
            EXPECT_EQ(ranOne.out, tenSprites);
        } else {
            EXPECT_EQ(ranOne.out, all);
            EXPECT_EQ(ranTwo.out, tenSprites);
        }
    }
}

// Every command that writes the ROM waits while another holds its lock, and
// writes once it is let go.
TEST(RomWriteRace, EveryWritingCommandWaitsForTheLock)
{
    TempDir dir;
    const Bytes old = patternBytes(kFullRomSize, 1);
    const std::string art = exportedFolder(dir, "art", withFramesOf(old, patternBytes(kFullRomSize, 2)));
    const std::string image = dir.file("sprite.png");
    {
        const std::string source = dir.file("source.gbc");
        writeFile(source, patternBytes(kFullRomSize, 3));
        ASSERT_EQ(runSprite({"export", source, "5", image}).exitCode, 0);
    }
    const std::string rom = dir.file("rom.gbc");
    const std::vector<std::vector<std::string>> commands = {
        {"import-all", rom, art},
        {"import", rom, "5", image},
        {"import", rom, "5", image, "--fix-checksum"},
        {"fix-checksum", rom},
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[0] + " " + std::to_string(command.size()));
        writeFile(rom, old);
        const int held = ::open(rom.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        const Child child(command, dir.file("out.txt"), dir.file("err.txt"));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_TRUE(child.running()) << "it did not wait for the lock";
        EXPECT_EQ(readFile(rom), old);
        ::close(held);
        const ToolRun run = child.wait();
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(readFile(rom), old);
    }
}

// Every file of folder, by name, with its bytes.
std::map<std::string, Bytes> folderFiles(const std::string& folder)
{
    std::map<std::string, Bytes> files;
    for (const std::string& name : testsupport::folderNames(folder)) {
        files[name] = readFile(folder + "/" + name);
    }
    return files;
}

// Two export-all runs at once into one folder: it ends holding one ROM's
// images and manifest or the other's, never a mix.
TEST(FolderRace, TwoExportAllAtOnceIntoOneFolderTakeTurns)
{
    TempDir dir;
    const Bytes first = patternBytes(kFullRomSize, 2);
    const Bytes second = patternBytes(kFullRomSize, 3);
    const auto firstFiles = folderFiles(exportedFolder(dir, "first", first));
    const auto secondFiles = folderFiles(exportedFolder(dir, "second", second));
    const std::string art = dir.file("art");
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const Child one({"export-all", dir.file("first.gbc"), art}, dir.file("out1.txt"), dir.file("err1.txt"));
        const Child two({"export-all", dir.file("second.gbc"), art}, dir.file("out2.txt"), dir.file("err2.txt"));
        const ToolRun ranOne = one.wait();
        const ToolRun ranTwo = two.wait();
        ASSERT_EQ(ranOne.exitCode, 0) << ranOne.err;
        ASSERT_EQ(ranTwo.exitCode, 0) << ranTwo.err;
        const auto after = folderFiles(art);
        ASSERT_TRUE(after == firstFiles || after == secondFiles) << "the folder holds a mix of both exports";
    }
}

// import-all waits while an export-all fills its folder, and export-all
// while another run reads or fills it; each goes on once it is let go.
TEST(FolderRace, ImportAllAndExportAllWaitForTheFolderLock)
{
    TempDir dir;
    const Bytes old = patternBytes(kFullRomSize, 1);
    const Bytes changed = withFramesOf(old, patternBytes(kFullRomSize, 2));
    const std::string rom = dir.file("rom.gbc");
    const std::string art = dir.file("art");
    struct Case {
        std::vector<std::string> command;
        int heldAs;
    };
    const std::vector<Case> cases = {
        {{"import-all", rom, art}, LOCK_EX},
        {{"export-all", rom, art}, LOCK_SH},
        {{"export-all", rom, art}, LOCK_EX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command[0] + (c.heldAs == LOCK_SH ? " beside a reader" : " beside a writer"));
        writeFile(rom, old);
        exportedFolder(dir, "art", changed);
        const auto before = folderFiles(art);
        const int held = ::open(art.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_EQ(::flock(held, c.heldAs), 0);
        const Child child(c.command, dir.file("out.txt"), dir.file("err.txt"));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_TRUE(child.running()) << "it did not wait for the lock";
        EXPECT_EQ(readFile(rom), old);
        EXPECT_EQ(folderFiles(art), before);
        ::close(held);
        const ToolRun run = child.wait();
        EXPECT_EQ(run.exitCode, 0) << run.err;
        if (c.command[0] == "import-all") {
            EXPECT_EQ(readFile(rom), changed);
        } else {
            EXPECT_NE(folderFiles(art), before);
        }
    }
}

// A run that keeps the folder for as long as import-all or export-all waits
// for it: each gives up when its wait runs out, names the folder, and
// writes nothing. The commands run here, in the test's process, with their
// wait cut to 100 ms.
TEST(FolderRace, ImportAllAndExportAllGiveUpWhenTheirWaitRunsOut)
{
    TempDir dir;
    const Bytes old = patternBytes(kFullRomSize, 1);
    const std::string rom = dir.file("rom.gbc");
    const std::string art = exportedFolder(dir, "art", withFramesOf(old, patternBytes(kFullRomSize, 2)));
    struct Case {
        std::string command;
        int heldAs;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"import-all", LOCK_EX,
         modCore::quoted(art) + " is being written by another run of this tool; this one waited 100 ms for its lock, "
                                "then gave up. Nothing was written to " + modCore::quoted(rom) + "."},
        {"export-all", LOCK_SH,
         modCore::quoted(art) + " is being read or written by another run of this tool; this one waited 100 ms for "
                                "its lock, then gave up. Nothing was written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        writeFile(rom, old);
        const auto before = folderFiles(art);
        const std::vector<std::string_view> arguments = {c.command, rom, art};
        cli::Invocation invocation = cli::parseArguments(arguments);
        ASSERT_EQ(invocation.kind, cli::Invocation::Kind::Run) << invocation.text;
        invocation.folderLockWait = std::chrono::milliseconds(100);
        const int held = ::open(art.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_EQ(::flock(held, c.heldAs), 0);
        std::ostringstream out;
        const auto start = std::chrono::steady_clock::now();
        const cli::Outcome outcome = invocation.command->run(invocation, out);
        const auto waited = std::chrono::steady_clock::now() - start;
        ::close(held);
        EXPECT_EQ(outcome.status, cli::kExitError);
        EXPECT_EQ(outcome.message, c.problem);
        EXPECT_EQ(out.str(), "");
        EXPECT_LT(waited, std::chrono::seconds(10)) << "it waited past its bound";
        EXPECT_EQ(readFile(rom), old);
        EXPECT_EQ(folderFiles(art), before);
    }
}

}  // namespace
}  // namespace clitest
