#include "tests/cli/CliTestSupport.h"
#include "tests/support/AsepriteBytes.h"
#include "tests/support/NodeFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Files made to harm: each must be refused or read in bounded memory and
// time, and nothing they hold may reach the terminal raw.
namespace clitest {
namespace {

namespace fs = std::filesystem;

constexpr char kEscape = '\x1B';

std::string demoRom(const TempDir& dir)
{
    const std::string path = dir.file("demo.gbc");
    const ToolRun made = runProgram(BRIMVALE_MAKE_DEMO_ROM, {path});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return path;
}

struct MeasuredRun {
    int exitCode = -1;
    long peakKilobytes = 0;
    std::chrono::microseconds processorTime{0};  // user and system
    std::string err;
};

// Runs the tool and reads its peak resident memory and the processor time
// it took from the kernel's account of the finished child, which other work
// on the machine does not lengthen as it does the time on the clock.
MeasuredRun runMeasured(const TempDir& dir, const std::vector<std::string>& arguments)
{
    const std::string errPath = dir.file("measured.err");
    std::vector<std::string> words = {BRIMVALE_SPRITE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    MeasuredRun run;
    const pid_t child = ::fork();
    if (child == 0) {
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int none = ::open("/dev/null", O_RDWR);
        if (err < 0 || none < 0 || ::dup2(err, STDERR_FILENO) < 0 || ::dup2(none, STDOUT_FILENO) < 0 ||
            ::dup2(none, STDIN_FILENO) < 0) {
            ::_exit(127);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    EXPECT_GT(child, 0);
    int status = 0;
    struct rusage usage {};
    EXPECT_EQ(::wait4(child, &status, 0, &usage), child);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKilobytes = usage.ru_maxrss;
    run.processorTime = std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    const Bytes err = readFile(errPath);
    run.err.assign(err.begin(), err.end());
    return run;
}

// 41 bytes: a PNG signature, a 16 x 96 header, and a text chunk whose length
// field claims 0x6E00000D bytes, with none of them present.
std::string oversizedChunkFixture() { return std::string(BRIMVALE_FIXTURES) + "/text-chunk-claims-too-much.png"; }

TEST(HostileInput, APngChunkClaimingGigabytesIsRefusedInLittleMemory)
{
    ASSERT_EQ(readFile(oversizedChunkFixture()).size(), 41u);
    const TempDir dir;
    const std::string rom = demoRom(dir);
    const Bytes before = readFile(rom);
    ASSERT_EQ(runSprite({"export-all", rom, dir.file("art")}).exitCode, 0);
    fs::copy_file(oversizedChunkFixture(), dir.file("art/00-hero-walking.png"), fs::copy_options::overwrite_existing);

    const std::string complaint = "is not a readable PNG image: it holds a text chunk of 1,845,493,773 bytes, in a "
                                  "file of 41 bytes.";
    const std::vector<std::vector<std::string>> commands = {
        {"import", rom, "0", oversizedChunkFixture()},
        {"import-all", rom, dir.file("art")},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        const MeasuredRun run = runMeasured(dir, command);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(complaint), std::string::npos) << run.err;
        EXPECT_LT(run.peakKilobytes, 100 * 1024) << "peak resident memory in kB";
        EXPECT_EQ(readFile(rom), before);
    }

    // A claim smaller than the file, but larger than what follows the chunk's start.
    Bytes shortClaim = readFile(oversizedChunkFixture());
    shortClaim[33 + 3] = 30;
    shortClaim[33 + 0] = shortClaim[33 + 1] = shortClaim[33 + 2] = 0;
    shortClaim.resize(shortClaim.size() + 10, 'x');
    writeFile(dir.file("short-claim.png"), shortClaim);
    const ToolRun run = runSprite({"import", rom, "0", dir.file("short-claim.png")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("it holds a text chunk of 30 bytes, in a file of 51 bytes."), std::string::npos) << run.err;

    // A chunk whose data reaches the end of the file, with no room for its checksum.
    Bytes noChecksum = shortClaim;
    noChecksum[33 + 3] = 10;
    noChecksum.resize(33 + 8 + 10);
    writeFile(dir.file("no-checksum.png"), noChecksum);
    const ToolRun cut = runSprite({"import", rom, "0", dir.file("no-checksum.png")});
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_NE(cut.err.find("is not a readable PNG image: the file ends before the image does."), std::string::npos)
        << cut.err;
}

// Aseprite files made to harm: a cel that claims 65,535 x 65,535 pixels
// behind a few compressed bytes, a chunk that claims more than the file
// holds, and cels of real compressed zeros, 8 MiB each, more of them than
// a file may inflate. Each is refused by import and import-all in little
// memory and time, the ROM left as it was.
TEST(HostileInput, AsepriteFilesClaimingHugeCelsAreRefusedInLittleMemoryAndTime)
{
    namespace ase = testsupport::ase;
    const TempDir dir;
    const std::string rom = demoRom(dir);
    const Bytes before = readFile(rom);
    ASSERT_EQ(runSprite({"export-all", rom, dir.file("art"), "--format", "aseprite"}).exitCode, 0);
    const ase::Bytes palette = ase::paletteChunk({0xFFFFFFFF, 0xFFFFC080, 0xFFFF0000, 0xFF000000});
    const ase::Bytes layer = ase::layerChunk({"Background", ase::kVisible | ase::kBackground});

    ase::Bytes huge = ase::celHeader(0, 0, 0, 2);
    ase::word(huge, 65535);
    ase::word(huge, 65535);
    const ase::Bytes few = ase::zlibOf(ase::filled(64, 1, 0));
    huge.insert(huge.end(), few.begin(), few.end());
    std::vector<ase::Frame> hugeFrames(6, ase::Frame{{ase::chunk(0x2005, huge)}, 100});
    hugeFrames[0].chunks = {palette, layer, ase::chunk(0x2005, huge)};

    std::vector<ase::Frame> pastFrames(6, ase::Frame{{}, 100});
    pastFrames[0].chunks = {palette, layer};
    ase::Bytes past = ase::File{16, 16, 8, 1, 0, pastFrames}.bytes();
    past[128 + 16 + palette.size() + 3] = 0x7F;  // the layer chunk's size

    const ase::Bytes zeros = ase::compressedCel(0, -2048, -1024, 4096, 2048, ase::filled(4096, 2048, 0));
    std::vector<ase::Frame> zeroFrames(6, ase::Frame{{zeros}, 100});
    zeroFrames[0].chunks = {palette, layer, zeros};

    const std::vector<std::pair<Bytes, std::string>> files = {
        {ase::File{16, 16, 8, 1, 0, hugeFrames}.bytes(), "claims 65535x65535 pixels, 4294836225 bytes, beyond the 33554432 bytes"},
        {past, "frame 0's chunk 1 at byte " + std::to_string(144 + palette.size()) + " claims 2130706466 bytes"},
        {ase::File{16, 16, 8, 1, 0, zeroFrames}.bytes(), "frame 4's chunk 0"},
    };
    for (const auto& [bytes, complaint] : files) {
        SCOPED_TRACE(complaint);
        writeFile(dir.file("hostile.aseprite"), bytes);
        writeFile(dir.file("art/00-hero-walking.aseprite"), bytes);
        for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
                 {"import", rom, "0", dir.file("hostile.aseprite")}, {"import-all", rom, dir.file("art")}}) {
            SCOPED_TRACE(command[0]);
            const MeasuredRun run = runMeasured(dir, command);
            // A few milliseconds in a plain build, many times that under the
            // sanitizers; the clock's time on a loaded machine says nothing.
            EXPECT_LT(run.processorTime, std::chrono::milliseconds(1000));
            EXPECT_EQ(run.exitCode, 1) << run.err;
            EXPECT_NE(run.err.find(complaint), std::string::npos) << run.err;
            EXPECT_LT(run.peakKilobytes, 100 * 1024) << "peak resident memory in kB";
            EXPECT_EQ(readFile(rom), before);
        }
    }
}

// A FIFO with no writer, in place of every kind of file that is read whole:
// each is refused at once. timeout ends a run that waits, which fails here.
TEST(HostileInput, AFifoInPlaceOfAnyFileReadWholeIsRefusedAtOnce)
{
    const TempDir dir;
    const std::string rom = demoRom(dir);
    const Bytes before = readFile(rom);
    const std::string fifo = dir.file("fifo");
    if (const auto unmade = testsupport::makeFifo(fifo)) GTEST_SKIP() << *unmade;
    ASSERT_EQ(runSprite({"export-all", rom, dir.file("image")}).exitCode, 0);
    fs::remove(dir.file("image/03-prof-brenlow.png"));
    if (const auto unmade = testsupport::makeFifo(dir.file("image/03-prof-brenlow.png"))) GTEST_SKIP() << *unmade;
    ASSERT_EQ(runSprite({"export-all", rom, dir.file("manifest")}).exitCode, 0);
    fs::remove(dir.file("manifest/manifest.txt"));
    if (const auto unmade = testsupport::makeFifo(dir.file("manifest/manifest.txt"))) GTEST_SKIP() << *unmade;

    struct Case {
        std::string input;
        std::vector<std::string> arguments;
        std::string named;
    };
    const std::vector<Case> cases = {
        {"the patch", {"apply", rom, fifo, dir.file("out.gbc")}, fifo},
        {"the --palette file", {"export", rom, "0", dir.file("out.png"), "--palette", fifo}, fifo},
        {"the image", {"import", rom, "0", fifo}, fifo},
        {"a folder's image", {"import-all", rom, dir.file("image")}, dir.file("image/03-prof-brenlow.png")},
        {"a folder's manifest", {"import-all", rom, dir.file("manifest")}, dir.file("manifest/manifest.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        std::vector<std::string> arguments = {"10", BRIMVALE_SPRITE};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ToolRun run = runProgram("/usr/bin/timeout", arguments);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        // A folder's files are refused by their kind before any is opened,
        // in the folder's own words; every other file when it is opened.
        EXPECT_NE(run.err.find("\"" + c.named + "\" is a FIFO, not a"), std::string::npos) << run.err;
        EXPECT_EQ(readFile(rom), before);
    }
    EXPECT_FALSE(fileExists(dir.file("out.gbc")));
    EXPECT_FALSE(fileExists(dir.file("out.png")));
}

// A palette line, a manifest's label and file name, and a ROM's title, each
// with a terminal escape (erase the line, set the window's title) or a NUL.
TEST(HostileInput, BytesFromFilesAreShownEscaped)
{
    const TempDir dir;
    const std::string rom = demoRom(dir);

    const std::string palette = dir.file("hostile.gpl");
    const std::string line = std::string("\x1B]0;owned\x07") + " 1 2 3";
    const std::string text = "GIMP Palette\n" + line + "\n";
    writeFile(palette, Bytes(text.begin(), text.end()));
    // A long line is cut before its 41st byte, here the second of an "é":
    // the cut shows the character whole or not at all.
    const std::string cutPalette = dir.file("cut.gpl");
    const std::string cutText = "GIMP Palette\n" + std::string(39, 'a') + "\xC3\xA9 1 2 3\n";
    writeFile(cutPalette, Bytes(cutText.begin(), cutText.end()));

    ASSERT_EQ(runSprite({"export-all", rom, dir.file("label")}).exitCode, 0);
    const std::string labelled = "0\t0x0C0000\t\x1B[2K\x1B[31mhero\t00-hero-walking.png\n";
    writeFile(dir.file("label/manifest.txt"), Bytes(labelled.begin(), labelled.end()));
    ASSERT_EQ(runSprite({"export-all", rom, dir.file("offset")}).exitCode, 0);
    const std::string offset = "0\t\x1B[2K0x0C0000\t0-Hero Walking\t00-hero-walking.png\n";
    writeFile(dir.file("offset/manifest.txt"), Bytes(offset.begin(), offset.end()));
    ASSERT_EQ(runSprite({"export-all", rom, dir.file("name")}).exitCode, 0);
    const std::string named = std::string("0\t0x0C0000\t0-Hero Walking\tart/\x1B[2K") + '\0' + "x.png\n";
    writeFile(dir.file("name/manifest.txt"), Bytes(named.begin(), named.end()));

    struct Case {
        std::string input;
        std::vector<std::string> arguments;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"a palette line", {"export", rom, "0", dir.file("out.png"), "--palette", palette},
         "\"\\x1B]0;owned\\x07 1 2 3\" is not a colour line"},
        {"a long palette line", {"export", rom, "0", dir.file("out.png"), "--palette", cutPalette},
         "\"" + std::string(39, 'a') + "\"... is not a colour line"},
        {"a manifest's label", {"import-all", rom, dir.file("label")}, "\"\\x1B[2K\\x1B[31mhero\""},
        {"a manifest's base offset", {"import-all", rom, dir.file("offset")}, "not \\x1B[2K0x0C0000 \"0-Hero"},
        {"a manifest's file name", {"import-all", rom, dir.file("name")}, "\"art/\\x1B[2K\\x00x.png\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const ToolRun run = runSprite(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(c.shown), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find(kEscape), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\0'), std::string::npos) << run.err;
    }

    // The title: an escape that sets the terminal's title, and a byte that
    // is no UTF-8, ended by a NUL.
    Bytes image = readFile(rom);
    const std::string title = std::string("\x1B]0;x\x07\xFFTITLE") + '\0';
    std::copy(title.begin(), title.end(), image.begin() + 0x134);
    writeFile(rom, image);
    const ToolRun plain = runSprite({"info", rom});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_NE(plain.out.find("Title            \\x1B]0;x\\x07\\xFFTITLE\n"), std::string::npos) << plain.out;
    EXPECT_EQ(plain.out.find(kEscape), std::string::npos) << plain.out;
    const ToolRun json = runSprite({"info", rom, "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_NE(json.out.find("\"title\": \"\\u001B]0;x\\u0007"), std::string::npos) << json.out;
}

// An editor that saves with a byte order mark: the folder still reads, with
// Windows line ends too.
TEST(HostileInput, AManifestWithAByteOrderMarkIsRead)
{
    const TempDir dir;
    const std::string rom = demoRom(dir);
    const Bytes before = readFile(rom);
    ASSERT_EQ(runSprite({"export-all", rom, dir.file("art")}).exitCode, 0);
    const Bytes manifest = readFile(dir.file("art/manifest.txt"));
    Bytes marked = {0xEF, 0xBB, 0xBF};
    for (const std::uint8_t byte : manifest) {
        if (byte == '\n') marked.push_back('\r');
        marked.push_back(byte);
    }
    writeFile(dir.file("art/manifest.txt"), marked);

    const ToolRun run = runSprite({"import-all", rom, dir.file("art")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "0 frames changed in 0 sprites of 68.\n");
    EXPECT_EQ(readFile(rom), before);
}

}  // namespace
}  // namespace clitest
