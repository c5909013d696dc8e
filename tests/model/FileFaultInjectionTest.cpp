#include "tests/model/RomDisk.h"
#include "tests/model/WindowUnderModel.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>
#include <ostream>
#include <sys/statvfs.h>

// The ROM file is broken between two commands, the way a user's disk breaks:
// gone, cut short, read-only, a directory in its place, a full disk. Every
// command must then either do its work exactly or warn, name the file and
// leave everything as it was; the reference model says which, and checks the
// window, every byte of both files and the folder listing after each command.
namespace {

// Entry 41 starts at 805248; the bench stands on its frame 2.
constexpr int kEntry = 41;
constexpr int kFrame = 2;
constexpr std::size_t kRomSize = 1 << 20;

std::vector<std::uint8_t> patterned(std::size_t size, unsigned salt)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = std::uint8_t((i * 131 + i / 509 + salt) & 0xFF);
    return bytes;
}

std::vector<model::RomModel> benchRoms(const QString& folder)
{
    const auto rom = [&folder](const char* name, unsigned salt) {
        model::RomModel r;
        r.path = folder + u'/' + QString::fromLatin1(name);
        r.content = patterned(kRomSize, salt);
        r.length = kRomSize;
        r.kind = model::FileKind::Regular;
        return r;
    };
    // The neighbour is never chosen: no command may touch it.
    return {rom("game.gbc", 0), rom("neighbour.gb", 77)};
}

void report(const std::string& fault, const char* command, const WindowUnderModel& w)
{
    std::cout << "[ fault    ] " << fault << ": " << command << " -> ";
    if (w.lastMessages().empty())
        std::cout << "done\n";
    else
        std::cout << "warning: " << w.lastMessages().front().text.simplified().toStdString() << '\n';
}

class Bench {
public:
    explicit Bench(const QString& folder) : w(benchRoms(folder)) {}

    model::RomModel& game() { return w.model().roms[0]; }

    // Frame 2 of entry 41 loaded from the intact file, then painted over and
    // swatch 3 given a new colour, so that memory holds an edit the file does
    // not and the swatches a colour the drawing palette does not.
    std::string prepare()
    {
        for (const std::string& problem :
             {w.chooseFile(game().path), w.selectEntry(kEntry), w.clickLoad(), w.clickForward(), w.clickForward(),
              w.clickSwatch(3, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)),
              w.setScrollValue(1, w.model().scroll[1] == 40 ? 41 : 40),
              w.clickCanvas(Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)),
              w.clickCanvas(Qt::RightButton, Qt::NoModifier, QPoint(100, 100))})
            if (!problem.empty()) return problem;
        if (w.model().framePos != QStringLiteral("2/5")) return "the bench did not reach frame 2";
        return {};
    }

    // One command, checked against the model, its outcome reported.
    std::string command(int which, const std::string& fault)
    {
        static const char* const kNames[] = {"&Load", ">>", "<<", "&Save"};
        const std::string problem = which == 0   ? w.clickLoad()
                                    : which == 1 ? w.clickForward()
                                    : which == 2 ? w.clickBackward()
                                                 : w.clickSave();
        report(fault, kNames[which], w);
        return problem;
    }

    // All four commands one after the other; each must warn.
    void everyCommandWarns(const std::string& fault)
    {
        for (int which = 0; which < 4; ++which) {
            EXPECT_EQ(command(which, fault), "");
            EXPECT_EQ(w.lastMessages().size(), 1u) << fault << ", command " << which;
        }
    }

    // Once the file is back, loading and saving work again.
    void worksAgainAfterRestore(const std::string& fault)
    {
        EXPECT_EQ(w.changeFile("restore the ROM", 0, [](model::RomModel& r) { disk::restore(r); }), "");
        EXPECT_EQ(w.clickCanvas(Qt::MiddleButton, Qt::NoModifier, QPoint(40, 70)), "");
        EXPECT_EQ(command(3, fault + ", restored"), "");
        EXPECT_TRUE(w.lastMessages().empty());
        EXPECT_EQ(command(1, fault + ", restored"), "");
        EXPECT_TRUE(w.lastMessages().empty());
        EXPECT_EQ(w.model().framePos, QStringLiteral("3/5"));
        EXPECT_EQ(w.difference(), "");
    }

    WindowUnderModel w;
};

// A fault that every command meets: the file is changed behind the
// program's back, and change says whether that worked on this machine.
struct RomFault {
    const char* name;
    const char* what;  // the change, for the action log
    bool (*change)(model::RomModel& rom);
};

void PrintTo(const RomFault& fault, std::ostream* out) { *out << fault.name; }

class FileFaultInjection : public ::testing::TestWithParam<RomFault> {
protected:
    QTemporaryDir folder;
};

// Every command warns, and once the file is back, loading and saving work again.
TEST_P(FileFaultInjection, EveryCommandWarnsUntilTheRomIsBack)
{
    const RomFault& fault = GetParam();
    Bench bench(folder.path());
    ASSERT_EQ(bench.prepare(), "");
    bool changed = false;
    ASSERT_EQ(bench.w.changeFile(fault.what, 0, [&](model::RomModel& r) { changed = fault.change(r); }), "");
    if (!changed) GTEST_SKIP() << "this machine does not let the test " << fault.what;
    bench.everyCommandWarns(fault.name);
    bench.worksAgainAfterRestore(fault.name);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FileFaultInjection,
    ::testing::Values(RomFault{"DeletedRom", "delete the ROM",
                               [](model::RomModel& r) {
                                   disk::remove(r);
                                   return true;
                               }},
                      // Read-only permissions, or the immutable attribute where they do not stop this process.
                      RomFault{"ReadOnlyRom", "make the ROM read-only", &disk::makeUnwritable},
                      RomFault{"DirectoryInPlaceOfRom", "put a directory in place of the ROM",
                               [](model::RomModel& r) {
                                   disk::replaceByDirectory(r);
                                   return true;
                               }}),
    [](const ::testing::TestParamInfo<RomFault>& info) { return std::string(info.param.name); });

TEST_F(FileFaultInjection, TruncatedRom)
{
    Bench bench(folder.path());
    const std::size_t base = std::size_t(model::baseOffset(kEntry));
    const std::size_t frame = base + 64 * kFrame;
    // Empty, before the sprite, at and inside the frame in memory, just
    // enough for it, inside the next frame, one byte short of the last.
    const std::size_t lengths[] = {0,         1,          base - 1,   base,       frame,
                                   frame + 1, frame + 32, frame + 63, frame + 64, frame + 100,
                                   base + 383, base + 384};
    for (const std::size_t length : lengths) {
        for (int which = 0; which < 4; ++which) {
            ASSERT_EQ(bench.w.changeFile("restore the ROM", 0, [](model::RomModel& r) { disk::restore(r); }), "");
            ASSERT_EQ(bench.prepare(), "");
            const std::string fault = "truncated to " + std::to_string(length);
            ASSERT_EQ(bench.w.changeFile(fault, 0, [length](model::RomModel& r) { disk::truncate(r, length); }), "");
            EXPECT_EQ(bench.command(which, fault), "");
        }
    }
    // Frame 2 needs the file to reach byte frame + 63.
    ASSERT_EQ(bench.w.changeFile("truncate", 0, [&](model::RomModel& r) { disk::truncate(r, frame + 63); }), "");
    EXPECT_EQ(bench.command(3, "truncated to " + std::to_string(frame + 63)), "");
    EXPECT_EQ(bench.w.lastMessages().size(), 1u);
    bench.worksAgainAfterRestore("truncated");
}

// A save on a full disk either writes the frame or warns and changes nothing;
// the test accepts whichever the disk allows and checks that it is the truth.
// Nothing may change even where the warning fears damage.
std::string saveOnFullDisk(Bench& bench, const std::string& fault)
{
    WindowUnderModel& w = bench.w;
    const std::string problem = w.act(
        "click &Save on a full disk", [&w] { QTest::mouseClick(w.window().cmdSave, Qt::LeftButton); },
        [&w] {
            if (w.lastMessages().empty()) return w.model().save();
            return model::Outcome::warning(w.model().fileName);
        });
    report(fault, "&Save", w);
    return problem;
}

TEST_F(FileFaultInjection, FullDisk)
{
    disk::ScratchFileSystem scratch(folder.path(), 4 << 20);
    if (!scratch.mounted())
        GTEST_SKIP() << "a small file system for the full disk cannot be mounted here: " << scratch.failure();
    const QString filler = folder.filePath(QStringLiteral("filler"));
    {
        Bench bench(folder.path());
        ASSERT_EQ(bench.prepare(), "");
        ASSERT_TRUE(disk::fillUp(filler));
        bench.w.setExtraEntries(folder.path(), {QStringLiteral("filler")});
        struct statvfs space {};
        ASSERT_EQ(::statvfs(QFile::encodeName(folder.path()).constData(), &space), 0);
        EXPECT_EQ(space.f_bavail, 0u);

        // The frame's bytes have their blocks already: overwriting them needs none.
        EXPECT_EQ(saveOnFullDisk(bench, "full disk"), "");
        for (int which : {0, 1, 2}) {
            EXPECT_EQ(bench.command(which, "full disk"), "");
            EXPECT_TRUE(bench.w.lastMessages().empty());
        }

        // With the ROM's blocks handed back and the disk filled again, the
        // save needs a block that is not there.
        ASSERT_TRUE(QFile::remove(filler));
        bench.w.setExtraEntries(folder.path(), {});
        bool released = false;
        ASSERT_EQ(bench.w.changeFile("give the ROM's blocks back", 0,
                                     [&released](model::RomModel& r) { released = disk::releaseBlocks(r); }),
                  "");
        ASSERT_TRUE(released);
        ASSERT_TRUE(disk::fillUp(filler));
        bench.w.setExtraEntries(folder.path(), {QStringLiteral("filler")});
        EXPECT_EQ(bench.w.clickCanvas(Qt::LeftButton, Qt::NoModifier, QPoint(9, 9)), "");
        // The checks so far must not have given the hole its blocks back.
        ASSERT_EQ(disk::allocatedBytes(bench.game().path), 0);
        EXPECT_EQ(saveOnFullDisk(bench, "full disk, ROM without blocks"), "");
        EXPECT_EQ(bench.command(0, "full disk, ROM without blocks"), "");
        EXPECT_TRUE(bench.w.lastMessages().empty());

        ASSERT_TRUE(QFile::remove(filler));
        bench.w.setExtraEntries(folder.path(), {});
        EXPECT_EQ(bench.w.clickCanvas(Qt::LeftButton, Qt::NoModifier, QPoint(17, 9)), "");
        EXPECT_EQ(bench.command(3, "space again"), "");
        EXPECT_TRUE(bench.w.lastMessages().empty());
        EXPECT_EQ(bench.w.difference(), "");
    }
}

}  // namespace
