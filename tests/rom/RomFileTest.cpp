/*
 * Runs the transfers that read or write a range of bytes in a ROM file against real files, pipes,
 * sockets and processes. A test usually fills a temporary folder from a byte pattern, makes a
 * transfer, then checks the returned FileResult together with the caller's buffer or the path on
 * disk, because a refused transfer must leave both as they were. Two parameterised suites run the
 * same bodies over tables of offsets and of unusable paths. The permission tests lower the
 * process's user id around the transfers, and the lease test needs a child process that holds the
 * file first.
 */
#include "rom/Catalogue.h"
#include "rom/FrameMath.h"
#include "rom/RomFile.h"
#include "tests/rom/PathState.h"
#include "tests/support/NodeFixtures.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using files::FileFault;
using romtest::pathState;
using testsupport::patternBytes;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// The length of the transfers made here. The expected ranges follow from it: one starting at byte
// 0 ends at byte 63, and in a 256-byte file the last possible start is 256 - 64 = 192.
constexpr std::size_t kFrame = 64;
constexpr std::uint8_t kUntouched = 0xA5;

// Returned by value and the same on each call, so a test can pass one copy to a transfer and
// compare it with a new one to prove that no byte was stored.
std::array<std::uint8_t, kFrame> untouchedBuffer()
{
    std::array<std::uint8_t, kFrame> buffer{};
    buffer.fill(kUntouched);
    return buffer;
}

// Tests call this again to get the expected bytes instead of keeping the first result, so it has
// to return the same 64 bytes whenever it is called.
std::vector<std::uint8_t> newFrame()
{
    return patternBytes(kFrame, 0x5B);
}

// The caller must keep offset + length within the vector, as nothing is checked here. The end is
// exclusive: slice(content, 128, 64) gives bytes 128 to 191.
std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t length)
{
    return {bytes.begin() + static_cast<std::ptrdiff_t>(offset),
            bytes.begin() + static_cast<std::ptrdiff_t>(offset + length)};
}

// describe() puts the path between double quotes, so the expected sentences are built with this.
std::string quoted(const std::string& path)
{
    return '"' + path + '"';
}

TEST(RomFile, ReadsTheBytesAtTheOffset)
{
    TempDir dir;
    const std::string path = dir.file("a.gbc");
    const std::vector<std::uint8_t> content = patternBytes(1024, 1);
    writeFile(path, content);

    auto buffer = untouchedBuffer();
    const files::FileResult result = rom::readBytes(path, 128, buffer);

    // Stops the test on failure, since comparing the buffer would then only add noise to the
    // reason printed here.
    ASSERT_TRUE(result) << files::describe(result);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.end()), slice(content, 128, kFrame));
    // Success is described by an empty string, so a caller can show the text without asking for
    // the fault first.
    EXPECT_EQ(files::describe(result), "");
    // A read without an access argument opens the file for writing as well, so it is worth proving
    // that the content stayed the same.
    EXPECT_EQ(readFile(path), content);
}

// The whole file in one open; one over the limit is refused but measured,
// and a refused file leaves the caller's bytes as they were.
TEST(RomFile, ReadWholeReadsAllOrNothingUpToTheLimit)
{
    const TempDir dir;
    const std::string path = dir.file("whole.gbc");
    writeFile(path, patternBytes(5000, 3));
    // One marker byte that is not the file's content: a successful read has to replace it, and a
    // refused one has to keep it.
    files::Bytes bytes = {9};
    const files::FileResult read = rom::readWhole(path, 5000, bytes);
    ASSERT_TRUE(read) << files::describe(read);
    EXPECT_EQ(read.fileSize, 5000);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), patternBytes(5000, 3));

    // The read above replaced the marker, so it is set again. The limit is now one byte below the
    // file's 5000, which together with the first read shows that the limit itself is still
    // allowed.
    bytes = {9};
    const files::FileResult over = rom::readWhole(path, 4999, bytes);
    EXPECT_EQ(over.fault, FileFault::TooLarge);
    EXPECT_EQ(over.fileSize, 5000);
    EXPECT_EQ(files::describe(over), quoted(path) + " holds 5000 bytes, more than the 4999 that are read as a ROM image.");
    EXPECT_EQ(bytes, files::Bytes{9});

    // The marker is still in place from the refused read, so this also covers a failure where no
    // file could be measured.
    const files::FileResult missing = rom::readWhole(dir.file("gone.gbc"), 5000, bytes);
    EXPECT_EQ(missing.fault, FileFault::NotFound);
    EXPECT_EQ(bytes, files::Bytes{9});

    // For a whole read an empty file is a success that empties the caller's bytes. A transfer of
    // 64 bytes from such a file is out of range instead; see the EmptyFile case below.
    writeFile(path, {});
    ASSERT_TRUE(rom::readWhole(path, 5000, bytes));
    EXPECT_TRUE(bytes.empty());
}

// A bound on the file's size refuses a transfer wholly inside a file that is
// too large, before a byte is read or written; a file of exactly the bound
// is taken.
TEST(RomFile, TransfersRefuseAFileLargerThanTheirBound)
{
    const TempDir dir;
    const std::string path = dir.file("large.gbc");
    const std::vector<std::uint8_t> content = patternBytes(1024, 4);
    writeFile(path, content);

    auto buffer = untouchedBuffer();
    // Bytes 0 to 63 lie inside the file, so the bound of 1000 is the sole ground for refusal. The
    // access has to be spelled out because the bound comes after it.
    const files::FileResult read = rom::readBytes(path, 0, buffer, files::OpenFor::Reading, 1000);
    EXPECT_EQ(read.fault, FileFault::TooLarge);
    EXPECT_EQ(files::describe(read), quoted(path) + " holds 1024 bytes, more than the 1000 that are read as a ROM image.");
    EXPECT_EQ(buffer, untouchedBuffer());

    // 1023 is one byte less than the file holds, the closest bound that must still refuse.
    const files::FileResult write = rom::writeBytes(path, 0, newFrame(), 1023);
    EXPECT_EQ(write.fault, FileFault::TooLarge);
    EXPECT_EQ(write.bytesWritten, 0);
    // A refusal before the first byte has to be told apart from a write that broke off midway,
    // after which the file could be partly changed.
    EXPECT_FALSE(rom::fileMayHaveChanged(write));
    EXPECT_EQ(rom::fileStateAfter(write), "Nothing was written.");
    EXPECT_EQ(readFile(path), content);

    // The same file passes once the bound equals its size of 1024. The write comes last because it
    // changes the content that the checks above compare.
    ASSERT_TRUE(rom::readBytes(path, 0, buffer, files::OpenFor::Reading, 1024));
    ASSERT_TRUE(rom::writeBytes(path, 0, newFrame(), 1024));
    EXPECT_EQ(slice(readFile(path), 0, kFrame), newFrame());
}

TEST(RomFile, WriteChangesExactlyTheFrameAndNothingElse)
{
    TempDir dir;
    const std::string path = dir.file("a.gbc");
    const std::vector<std::uint8_t> content = patternBytes(1024, 1);
    writeFile(path, content);

    const files::FileResult result = rom::writeBytes(path, 320, newFrame());

    ASSERT_TRUE(result) << files::describe(result);
    const std::vector<std::uint8_t> after = readFile(path);
    // The loop indexes content by positions in after, so a file that had grown would be read past
    // the end of content. The size check therefore has to stop the test.
    ASSERT_EQ(after.size(), content.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        // The frame covers bytes 320 to 383. Byte 383 is compared with newFrame()[63], and byte
        // 384 with the old content again.
        const bool inFrame = i >= 320 && i < 320 + kFrame;
        EXPECT_EQ(after[i], inFrame ? newFrame()[i - 320] : content[i]) << "byte " << i;
    }
}

TEST(RomFile, WrittenFrameReadsBack)
{
    TempDir dir;
    const std::string path = dir.file("a.gbc");
    writeFile(path, patternBytes(512, 9));

    // Bytes 64 to 127 are written and then fetched through readBytes, which shows that both
    // directions give an offset the same meaning.
    ASSERT_TRUE(rom::writeBytes(path, 64, newFrame()));
    auto buffer = untouchedBuffer();
    ASSERT_TRUE(rom::readBytes(path, 64, buffer));

    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.end()), newFrame());
}

// One start offset for a 64-byte transfer; inside says whether the whole transfer fits in the
// file. The name becomes part of the test's name, so it must be unique and made of letters and
// digits.
struct RangeCase {
    std::string name;
    std::int64_t offset;
    bool inside;
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the same namespace
// as RangeCase.
void PrintTo(const RangeCase& c, std::ostream* out)
{
    *out << "offset " << c.offset;
}

// A 256-byte file: frames may start anywhere from byte 0 to byte 192.
class RomFileRange : public testing::TestWithParam<RangeCase> {};

TEST_P(RomFileRange, TransfersOnlyFramesThatLieWhollyInsideTheFile)
{
    const RangeCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("a.gbc");
    const std::vector<std::uint8_t> content = patternBytes(256, 3);
    writeFile(path, content);

    auto buffer = untouchedBuffer();
    const files::FileResult read = rom::readBytes(path, c.offset, buffer);
    if (c.inside) {
        ASSERT_TRUE(read) << files::describe(read);
        // The conversion to an unsigned type belongs in this branch: the offsets outside the file
        // include negative ones, which would turn into huge positions.
        const auto at = static_cast<std::size_t>(c.offset);
        EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.end()), slice(content, at, kFrame));
    } else {
        EXPECT_EQ(read.fault, FileFault::OutOfRange);
        // The size is reported with the refusal, and describe() can then say how much the file
        // holds.
        EXPECT_EQ(read.fileSize, 256);
        EXPECT_EQ(buffer, untouchedBuffer());
    }

    const std::vector<std::uint8_t> frame = newFrame();
    const files::FileResult write = rom::writeBytes(path, c.offset, frame);
    // Starts as the old content and takes the frame only when the write should succeed, so the one
    // comparison at the end serves both outcomes. It also catches a refused write that made the
    // file longer.
    std::vector<std::uint8_t> expected = content;
    if (c.inside) {
        ASSERT_TRUE(write) << files::describe(write);
        std::copy(frame.begin(), frame.end(), expected.begin() + c.offset);
    } else {
        EXPECT_EQ(write.fault, FileFault::OutOfRange);
    }
    EXPECT_EQ(readFile(path), expected);
}

// The extremes catch a range check that adds before it compares. With kLargest - 63 the last byte,
// at offset + 63, is exactly kLargest, but the exclusive end, offset + 64, no longer fits in 64
// bits.
constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kSmallest = std::numeric_limits<std::int64_t>::min();

// The boundary lies between 192 and 193: 192 + 64 = 256 is the end of the file, while 193 + 64 =
// 257 is one byte too far.
INSTANTIATE_TEST_SUITE_P(Offsets, RomFileRange,
                         testing::Values(RangeCase{"FirstByte", 0, true}, RangeCase{"SecondByte", 1, true},
                                         RangeCase{"LastWholeFrame", 192, true},
                                         RangeCase{"OneBytePastTheEnd", 193, false},
                                         RangeCase{"AtTheEnd", 256, false}, RangeCase{"FarBeyond", 1000, false},
                                         RangeCase{"OneByteBeforeTheStart", -1, false},
                                         RangeCase{"OneFrameBeforeTheStart", -64, false},
                                         RangeCase{"LargestOffset", kLargest, false},
                                         RangeCase{"LargestOffsetLessAFrame", kLargest - 63, false},
                                         RangeCase{"SmallestOffset", kSmallest, false}),
                         [](const testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

// A failure met before any byte moves. The path is made by prepare; message
// is the exact sentence describe() must give for it.
struct FaultCase {
    std::string name;
    // Runs inside the test because the folder is new for each run. It may throw FixtureUnavailable
    // where the system cannot make such a node, and the test is then skipped.
    std::function<std::string(const TempDir&)> prepare;
    std::int64_t offset;
    files::FileFault fault;
    // Takes the path as an argument, since the temporary folder's name is not known when the table
    // is built.
    std::function<std::string(const std::string& path)> message;
};

std::string regularFile(const TempDir& dir, const std::string& name, std::size_t size)
{
    const std::string path = dir.file(name);
    writeFile(path, patternBytes(size, 7));
    return path;
}

// Comes from the catalogue, while the sentence expected in TooShortForTheLastFrame spells out
// 817088. If the catalogue's last entry or the frame layout changes, that sentence and the file
// size of 817100 must change too.
const std::int64_t kLastFrameOfLastSprite = rom::frameOffset(rom::catalogue().back().baseOffset, rom::kLastFrame);

std::vector<FaultCase> faultCases()
{
    return {
        {"MissingFile", [](const TempDir& dir) { return dir.file("gone.gbc"); }, 0, FileFault::NotFound,
         [](const std::string& path) { return quoted(path) + " does not exist."; }},
        {"MissingFolder", [](const TempDir& dir) { return dir.file("gone/a.gbc"); }, 0, FileFault::NotFound,
         [](const std::string& path) { return quoted(path) + " does not exist."; }},
        {"Directory",
         [](const TempDir& dir) {
             const std::string path = dir.file("roms.gbc");
             ::mkdir(path.c_str(), 0755);
             return path;
         },
         0, FileFault::NotRegularFile, [](const std::string& path) { return quoted(path) + " is not a regular file."; }},
        {"Fifo",
         [](const TempDir& dir) {
             // Opening a FIFO for reading normally blocks until a writer appears, and none does
             // here. A transfer that opened the path before looking at its type could hang the
             // test.
             const std::string path = dir.file("pipe.gbc");
             testsupport::require(testsupport::makeFifo(path));
             return path;
         },
         0, FileFault::NotRegularFile, [](const std::string& path) { return quoted(path) + " is not a regular file."; }},
        {"Device", [](const TempDir&) { return std::string("/dev/null"); }, 0, FileFault::NotRegularFile,
         [](const std::string& path) { return quoted(path) + " is not a regular file."; }},
        // Opening a socket fails with "No such device or address"; it must be
        // called what it is, and refused before any open.
        {"Socket",
         [](const TempDir& dir) {
             const std::string path = dir.file("socket.gbc");
             testsupport::require(testsupport::makeSocket(path));
             return path;
         },
         0, FileFault::NotRegularFile, [](const std::string& path) { return quoted(path) + " is not a regular file."; }},
        {"TooShortForTheLastFrame", [](const TempDir& dir) { return regularFile(dir, "short.gbc", 817100); },
         kLastFrameOfLastSprite, FileFault::OutOfRange,
         [](const std::string& path) {
             // The last byte is 817088 + 64 - 1 = 817151. The file ends 12 bytes into the frame,
             // so a range that is partly present is refused as a whole.
             return quoted(path) + " is too short: the transfer needs bytes 817088 to 817151, the file has 817100 bytes.";
         }},
        {"EmptyFile", [](const TempDir& dir) { return regularFile(dir, "empty.gbc", 0); }, 0, FileFault::OutOfRange,
         [](const std::string& path) {
             return quoted(path) + " is too short: the transfer needs bytes 0 to 63, the file has 0 bytes.";
         }},
        {"NegativeOffset", [](const TempDir& dir) { return regularFile(dir, "a.gbc", 1024); }, -64,
         FileFault::OutOfRange,
         [](const std::string& path) {
             // A negative offset shares the OutOfRange fault with a short file but has a sentence
             // of its own, as no longer file would help.
             return quoted(path) + " has no byte -64: a transfer cannot start before the first byte of the file.";
         }},
    };
}

// Without this, GoogleTest would print the raw bytes of the struct in a failure message.
void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

class RomFileFault : public testing::TestWithParam<FaultCase> {};

// Reads with the given access where c.prepare put the path: the fault comes
// back with its sentence, and neither the buffer nor the path changes.
void expectReadFault(const FaultCase& c, files::OpenFor use)
{
    TempDir dir;
    std::string path;
    try {
        path = c.prepare(dir);
    } catch (const testsupport::FixtureUnavailable& unmade) {
        // GTEST_SKIP returns from this helper and not from the test that called it. The callers do
        // nothing afterwards, so the test still ends as skipped.
        GTEST_SKIP() << unmade.reason;
    }
    // The state is compared instead of the content because the path may be missing, or be a
    // folder, a device or a socket. It has to be taken before the transfer.
    const romtest::PathState before = pathState(path);

    auto buffer = untouchedBuffer();
    const files::FileResult result = rom::readBytes(path, c.offset, buffer, use);

    EXPECT_EQ(result.fault, c.fault);
    EXPECT_EQ(files::describe(result), c.message(path));
    EXPECT_EQ(buffer, untouchedBuffer());
    EXPECT_EQ(pathState(path), before);
}

TEST_P(RomFileFault, ReadReportsItAndTouchesNothing)
{
    // With write access asked for as well, the faults and sentences have to be the same as for
    // plain reading.
    expectReadFault(GetParam(), files::OpenFor::ReadingAndWriting);
}

TEST_P(RomFileFault, ReadOnlyReadReportsItAndTouchesNothing)
{
    expectReadFault(GetParam(), files::OpenFor::Reading);
}

TEST_P(RomFileFault, WriteReportsItAndTouchesNothing)
{
    const FaultCase& c = GetParam();
    TempDir dir;
    std::string path;
    try {
        path = c.prepare(dir);
    } catch (const testsupport::FixtureUnavailable& unmade) {
        GTEST_SKIP() << unmade.reason;
    }
    const romtest::PathState before = pathState(path);

    // The expected sentences are the ones used for reads, so they speak of a transfer and do not
    // say which way the bytes go.
    const files::FileResult result = rom::writeBytes(path, c.offset, newFrame());

    EXPECT_EQ(result.fault, c.fault);
    EXPECT_EQ(files::describe(result), c.message(path));
    EXPECT_EQ(pathState(path), before);
}

INSTANTIATE_TEST_SUITE_P(Files, RomFileFault, testing::ValuesIn(faultCases()),
                         [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// Root passes every permission check, so the test gives up root's effective
// user id for its duration; the real one stays root, which lets it come back.
class UnprivilegedScope {
public:
    // For an ordinary user the first test is false and nothing changes. If root cannot switch,
    // dropped_ stays false and the process stays root, which permissionsApply() then reveals.
    UnprivilegedScope() : dropped_(::geteuid() == 0 && ::seteuid(kNobody) == 0) {}
    UnprivilegedScope(const UnprivilegedScope&) = delete;
    UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;
    ~UnprivilegedScope()
    {
        // Going back must not fail quietly: the tests that follow would run as the wrong user. A
        // destructor should not throw, so the process is stopped.
        if (dropped_ && ::seteuid(0) != 0) {
            std::abort();
        }
    }

    // Asks for the current id instead of using dropped_, because permission bits also bind a run
    // that was not root to begin with.
    bool permissionsApply() const { return ::geteuid() != 0; }

private:
    static constexpr uid_t kNobody = 65534;
    bool dropped_;
};

// A 1024-byte file with the given mode in a folder the unprivileged user may
// enter, so that only the file's own mode says no.
std::string fileWithMode(const TempDir& dir, const std::string& name, mode_t mode)
{
    if (::chmod(dir.path().c_str(), 0755) != 0) {
        throw std::system_error(errno, std::system_category(), "chmod " + dir.path().string());
    }
    const std::string path = regularFile(dir, name, 1024);
    // The mode is set after the content is written, since an ordinary user could not open a file
    // with mode 0444 to fill it. Unlike a mode given at creation, it is not narrowed by the umask.
    if (::chmod(path.c_str(), mode) != 0) {
        throw std::system_error(errno, std::system_category(), "chmod " + path);
    }
    return path;
}

// Runs the transfers as the unprivileged user, once an open of the file with
// deniedFlags has failed. Otherwise nothing runs, and the answer says why the
// test cannot show a denial: permission bits do not bind this process, or
// (whenAllowed) they let it open the file after all.
std::optional<std::string> asUnprivileged(const std::string& path, int deniedFlags, const std::string& whenAllowed,
                                          const std::function<void()>& transfers)
{
    // Lives until this function returns, so the checks and the transfers run under the lowered id,
    // and the caller has its own id back when it reads the file again.
    UnprivilegedScope scope;
    if (!scope.permissionsApply()) {
        return "running as root without a way to give it up, so permission bits do not apply";
    }
    // A folder on the way that the user may not pass would deny every open,
    // whatever the file's own mode says.
    struct stat reached {};
    // Looking at a file needs passage through its folders but no permission on the file itself, so
    // a failure here points at the way to it.
    if (::stat(path.c_str(), &reached) != 0) {
        return "the unprivileged user cannot reach \"" + path + "\": " + std::strerror(errno);
    }
    // Uses an access that the file's mode should deny. A user id other than 0 is not proof enough,
    // as a process can hold the privilege to pass permission checks in other ways.
    const int probe = ::open(path.c_str(), deniedFlags);
    if (probe >= 0) {
        ::close(probe);
        return whenAllowed;
    }
    transfers();
    // No value means the transfers ran. The reasons above are returned as text because GTEST_SKIP
    // has to stand in the test itself to end it.
    return std::nullopt;
}

TEST(RomFile, ReadOnlyFileIsAccessDenied)
{
    TempDir dir;
    const std::string path = fileWithMode(dir, "locked.gbc", 0444);
    const std::vector<std::uint8_t> content = readFile(path);

    auto buffer = untouchedBuffer();
    // Declared outside the lambda, which fills them by reference, so that the checks can run after
    // the user id is restored.
    files::FileResult read;
    files::FileResult write;
    if (const auto skip =
            asUnprivileged(path, O_RDWR, "this user may write a file with mode 0444, so access cannot be denied", [&] {
                // No access is given, so the read asks to write as well. That is why a file this
                // user could read is refused, and why the sentence names both reading and writing.
                read = rom::readBytes(path, 0, buffer);
                write = rom::writeBytes(path, 0, newFrame());
            })) {
        GTEST_SKIP() << *skip;
    }

    EXPECT_EQ(read.fault, FileFault::AccessDenied);
    EXPECT_EQ(files::describe(read), quoted(path) + " cannot be opened for reading and writing: Permission denied.");
    EXPECT_EQ(buffer, untouchedBuffer());
    EXPECT_EQ(write.fault, FileFault::AccessDenied);
    EXPECT_EQ(files::describe(write), quoted(path) + " cannot be opened for reading and writing: Permission denied.");
    EXPECT_EQ(readFile(path), content);
}

TEST(RomFile, ReadOnlyAccessReadsAFileThatMayNotBeWritten)
{
    TempDir dir;
    const std::string path = fileWithMode(dir, "locked.gbc", 0444);
    const std::vector<std::uint8_t> content = readFile(path);

    auto buffer = untouchedBuffer();
    files::FileResult read;
    // The probe asks for write access although the transfer only reads. Its failure proves that
    // the file really is closed to writing, so the success below depends on opening it for reading
    // alone.
    if (const auto skip = asUnprivileged(path, O_RDWR,
                                         "this user may write a file with mode 0444, so the file is not read-only to it",
                                         [&] { read = rom::readBytes(path, 128, buffer, files::OpenFor::Reading); })) {
        GTEST_SKIP() << *skip;
    }

    ASSERT_TRUE(read) << files::describe(read);
    EXPECT_EQ(read.openedFor, files::OpenFor::Reading);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.end()), slice(content, 128, kFrame));
    EXPECT_EQ(readFile(path), content);
}

TEST(RomFile, UnreadableFileIsAccessDeniedForReading)
{
    TempDir dir;
    // Mode 0200 lets the owner write and gives nobody read access. After root has stepped down,
    // the file belongs to another user, who is denied as well.
    const std::string path = fileWithMode(dir, "hidden.gbc", 0200);

    auto buffer = untouchedBuffer();
    files::FileResult read;
    if (const auto skip =
            asUnprivileged(path, O_RDONLY, "this user may read a file with mode 0200, so access cannot be denied",
                           [&] { read = rom::readBytes(path, 0, buffer, files::OpenFor::Reading); })) {
        GTEST_SKIP() << *skip;
    }

    EXPECT_EQ(read.fault, FileFault::AccessDenied);
    EXPECT_EQ(files::describe(read), quoted(path) + " cannot be opened for reading: Permission denied.");
    // The content is not compared here, unlike in the tests with mode 0444: an ordinary user's
    // readFile could not open this file either.
    EXPECT_EQ(buffer, untouchedBuffer());
}

TEST(RomFile, PathsWithSpacesAndNonAsciiCharactersWork)
{
    TempDir dir;
    const std::string path = dir.file("ROM ünïcødé.gbc");
    const std::vector<std::uint8_t> content = patternBytes(512, 11);
    writeFile(path, content);

    ASSERT_TRUE(rom::writeBytes(path, 128, newFrame()));
    auto buffer = untouchedBuffer();
    ASSERT_TRUE(rom::readBytes(path, 128, buffer));
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.end()), newFrame());

    // The range 500 to 563 starts inside the 512-byte file but runs past its end. The refusal also
    // shows that the name appears in the sentence unchanged, without escapes.
    const files::FileResult tooFar = rom::readBytes(path, 500, buffer);
    EXPECT_EQ(files::describe(tooFar),
              quoted(path) + " is too short: the transfer needs bytes 500 to 563, the file has 512 bytes.");
}

// Another process holds a read lease on the ROM, as file-sharing daemons do.
// A save waits for it to let go, as any program's open does, instead of
// failing at once with "Resource temporarily unavailable".
TEST(RomFileLease, ASaveWaitsForALeaseToBeGivenUp)
{
    TempDir dir;
    const std::string path = dir.file("leased.gbc");
    // The file is written before the fork because a read lease is refused while the file is open
    // for writing.
    writeFile(path, patternBytes(1024, 8));
    // The child reports through this pipe once it has tried for the lease. Without that, the
    // parent could write before there was anything to wait for.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);

    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    // The child leaves through _exit on both paths, so it does not go on to run the remaining
    // tests. Ignoring SIGIO matters because the signal's default action would end the child when
    // the lease is broken.
    if (holder == 0) {
        // The lease's break is noticed by asking, not by the signal.
        std::signal(SIGIO, SIG_IGN);
        const int fd = ::open(path.c_str(), O_RDONLY);
        const bool leased = fd >= 0 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
        const char answer = leased ? 'y' : 'n';
        // The answer is sent even when there is no lease, so the parent can skip the test instead
        // of waiting.
        if (::write(ready[1], &answer, 1) != 1 || !leased) {
            ::_exit(1);
        }
        // Once a writer tries to open the file, F_GETLEASE stops answering F_RDLCK and the loop
        // ends. With 5000 tries of a millisecond it also ends after some five seconds if no writer
        // comes.
        for (int tries = 0; tries < 5000 && ::fcntl(fd, F_GETLEASE) == F_RDLCK; ++tries) {
            ::usleep(1000);
        }
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        ::_exit(0);
    }
    ::close(ready[1]);
    // The parent has closed its own write end, so a child that dies without answering makes read()
    // return 0 instead of blocking, and the answer stays 'n'.
    char answer = 'n';
    const bool leased = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
    if (!leased) {
        ::waitpid(holder, nullptr, 0);
        GTEST_SKIP() << "this process may not take a lease here";
    }

    const std::vector<std::uint8_t> frame = patternBytes(64, 9);
    // The child holds the lease at this point, so the write can only succeed after waiting for it
    // to be released. The pattern differs from the one the file was filled with, so the new bytes
    // can be recognised.
    const files::FileResult result = rom::writeBytes(path, 128, frame);
    EXPECT_TRUE(result) << files::describe(result);
    int status = 0;
    ::waitpid(holder, &status, 0);
    // Waiting for the child leaves no zombie process behind, and exit status 0 confirms that it
    // got past taking the lease and reached its normal end.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::vector<std::uint8_t> content = readFile(path);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), content.begin() + 128));
}

}  // namespace
