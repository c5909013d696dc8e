/*
 * Checks that the file commands of the window survive a ROM that went missing, was replaced,
 * became read-only or is too short. A Snapshot is taken before each command and compared after it,
 * while collectMessages gathers the warnings. LoadedWindow first brings the window into a state
 * with unsaved work, so that a command that changes something before it fails is caught.
 */
#include "tests/support/window/WindowTestSupport.h"

#include "tests/support/NodeFixtures.h"
#include "tests/support/WriteProtection.h"
#include "ui/PictureBox.h"
#include "ui/SpriteCanvas.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <optional>
#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// What a fault must leave alone: the state of the window and every byte on disk.
struct Snapshot {
    modCore::SpriteFrame sprite;
    modCore::SpritePalette palette;
    QString address;
    QString frame;
    QImage canvas;
    std::vector<std::uint8_t> file;
    QStringList folder;

    // Members are listed in declaration order, which this aggregate initialisation depends on.
    static Snapshot of(const frmMain& window, const QString& path)
    {
        // For a directory or a pipe readFileBytes gives an empty vector, so the snapshot itself
        // cannot hang; the folder listing still shows whether the entry was removed or a stray
        // file was left beside it.
        return {window.core.Sprite, window.core.Palette, window.lblAddress->text(), window.lblSpritePos->text(),
                window.picSprite->image(), readFileBytes(path),
                QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)};
    }
};

void expectUnchanged(const Snapshot& before, const frmMain& window, const QString& path)
{
    const Snapshot after = Snapshot::of(window, path);
    EXPECT_EQ(after.sprite, before.sprite);
    EXPECT_EQ(after.palette, before.palette);
    EXPECT_EQ(after.address, before.address);
    EXPECT_EQ(after.frame, before.frame);
    EXPECT_TRUE(after.canvas == before.canvas);
    EXPECT_EQ(after.file, before.file);
    EXPECT_EQ(after.folder, before.folder);
}

void expectOneWarning(const std::vector<SeenMessage>& messages, const QString& path, const char* says)
{
    // Stops here on a wrong count, because the checks below read element 0.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
    EXPECT_EQ(messages[0].title, QStringLiteral("Brimvale Sprite Editor"));
    EXPECT_EQ(messages[0].buttonCount, 1);
    EXPECT_TRUE(messages[0].text.contains(path)) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains(QString::fromUtf8(says))) << messages[0].text.toStdString();
}

// A window that has loaded frame 2 of entry 3 from a good ROM, has a painted
// edit in memory and a swatch whose colour was changed since the read, so
// that a fault has something to destroy: a read that fails must not make the
// new swatch colour the drawing palette.
struct LoadedWindow {
    // Declared before window, so the file exists when the constructor body names it and outlives
    // the window.
    TempRom rom;
    std::unique_ptr<frmMain> window = makeWindow();

    LoadedWindow()
    {
        window->dlgMain.setFileName(rom.path());
        // The entry has to be chosen before Load is pressed, since without a selection the
        // commands do nothing.
        window->cboSprite->setCurrentIndex(3);
        QTest::mouseClick(window->cmdLoad, Qt::LeftButton);
        QTest::mouseClick(window->cmdSpriteFwd, Qt::LeftButton);
        QTest::mouseClick(window->cmdSpriteFwd, Qt::LeftButton);
        // Picks swatch 3 as the drawing colour; the next click paints with it into the sprite in
        // memory, which then differs from the file.
        QTest::mouseClick(window->picPallette[3], Qt::LeftButton);
        QTest::mouseClick(window->picSprite, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // Picks whichever of the two values the slider does not have, so the swatch colour changes
        // whatever it was.
        window->hsG->setValue(window->hsG->value() == 40 ? 41 : 40);
    }

    void pressEveryFileCommand(std::vector<SeenMessage>& messages)
    {
        // The edited swatch is not yet the drawing palette.
        ASSERT_NE(window->picPallette[3]->backColor(), window->core.Palette[3]);
        // The order counts for the caller: messages 0 to 2 come from the three reads and message 3
        // from the save.
        for (QPushButton* button : {window->cmdLoad, window->cmdSpriteFwd, window->cmdSpriteBwd, window->cmdSave}) {
            SCOPED_TRACE(button->objectName().toStdString());
            // Taken anew for each button, so a failure is laid to the command that caused it.
            const Snapshot before = Snapshot::of(*window, window->dlgMain.fileName());
            const auto seen = collectMessages([button] { QTest::mouseClick(button, Qt::LeftButton); });
            expectUnchanged(before, *window, window->dlgMain.fileName());
            messages.insert(messages.end(), seen.begin(), seen.end());
            // A failed assertion leaves only this method, so the caller checks the total as well.
            ASSERT_EQ(seen.size(), 1u);
        }
    }
};

// What takes the ROM's place between two commands.
enum class Breakage { Gone, Directory, Pipe, Unwritable };

struct BrokenFile {
    const char* name;
    Breakage breakage;
    const char* says;  // what every warning says about the file
};

// GoogleTest finds this by its name and argument types and prints the case name instead of raw
// bytes.
void PrintTo(const BrokenFile& broken, std::ostream* out) { *out << broken.name; }

class FileFaults : public ::testing::TestWithParam<BrokenFile> {};

// Load, >>, << and Save each warn once, name the file and say what it is;
// nothing in the window, the file or its folder changes.
TEST_P(FileFaults, EveryFileCommandWarnsAndChangesNothing)
{
    const BrokenFile& broken = GetParam();
    LoadedWindow w;
    const QString path = w.rom.path();
    // Declared after w and so destroyed before it: the protection is lifted before the temporary
    // folder is removed.
    std::optional<testsupport::WriteProtection> unwritable;
    switch (broken.breakage) {
    case Breakage::Gone: ASSERT_TRUE(QFile::remove(path)); break;
    case Breakage::Directory:
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QDir().mkdir(path));
        break;
    case Breakage::Pipe:
        ASSERT_TRUE(QFile::remove(path));
        // makeFifo returns a value only when no pipe was made, and that value is the reason shown
        // for the skip.
        if (const auto unmade = testsupport::makeFifo(QFile::encodeName(path).toStdString())) GTEST_SKIP() << *unmade;
        break;
    case Breakage::Unwritable:
        unwritable.emplace(QFile::encodeName(path).toStdString());
        // Some accounts can write a file despite its protection; the fault would then not exist
        // and the test would prove nothing.
        if (!unwritable->effective()) GTEST_SKIP() << "this machine lets the test process write a read-only file";
        break;
    }
    std::vector<SeenMessage> messages;
    w.pressEveryFileCommand(messages);
    // Catches a pressEveryFileCommand that stopped early, and makes the indexes used below valid.
    ASSERT_EQ(messages.size(), 4u);
    for (const SeenMessage& m : messages) expectOneWarning({m}, path, broken.says);
    // The reads and the save end their warnings differently: a read speaks of the window, a save
    // of the file.
    for (std::size_t read = 0; read < 3; ++read)
        EXPECT_TRUE(messages[read].text.contains(QStringLiteral("Nothing was changed")));
    EXPECT_TRUE(messages[3].text.contains(QStringLiteral("The file was not changed")));
}

INSTANTIATE_TEST_SUITE_P(
    BrokenFile, FileFaults,
    ::testing::Values(BrokenFile{"FileThatIsGone", Breakage::Gone, "does not exist"},
                      BrokenFile{"DirectoryInPlaceOfTheFile", Breakage::Directory, "not a regular file"},
                      BrokenFile{"PipeInPlaceOfTheFileDoesNotHang", Breakage::Pipe, "not a regular file"},
                      BrokenFile{"FileThatCannotBeOpenedForWriting", Breakage::Unwritable,
                                 "cannot be opened for reading and writing"}),
    [](const ::testing::TestParamInfo<BrokenFile>& info) { return std::string(info.param.name); });

TEST(FileFaults, FileTooShortForTheFrame)
{
    // Entry 3 (787776) frame 2 is bytes 787904..787967; the file ends inside it.
    LoadedWindow w;
    auto content = w.rom.bytes();
    // Leaves 787914 bytes where frame 2 needs 787968. Save would cross the end, and >> would ask
    // for frame 3, which starts at 787968, beyond it.
    content.resize(787904 + 10);
    w.rom.write(content);

    for (QPushButton* button : {w.window->cmdSpriteFwd, w.window->cmdSave}) {
        SCOPED_TRACE(button->objectName().toStdString());
        const Snapshot before = Snapshot::of(*w.window, w.rom.path());
        const auto messages = collectMessages([button] { QTest::mouseClick(button, Qt::LeftButton); });
        expectUnchanged(before, *w.window, w.rom.path());
        // The warning has to state the actual length of the file, 787904 + 10.
        expectOneWarning(messages, w.rom.path(), "787914");
    }
    // Frames 0 and 1 still lie inside the file and still load.
    const auto messages = collectMessages([&] { QTest::mouseClick(w.window->cmdSpriteBwd, Qt::LeftButton); });
    // The label still says frame 2 after the two failures, so << reads frame 1, bytes
    // 787840..787903, which ends just before the cut frame.
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(w.window->lblSpritePos->text(), QStringLiteral("1/5"));
}

TEST(FileFaults, EmptyFileAndSaveThatWouldGrowIt)
{
    // With no bytes at all, even frame 0 of entry 0, bytes 786432..786495, lies outside the file.
    TempRom rom(0);
    auto window = makeWindow();
    window->dlgMain.setFileName(rom.path());
    window->cboSprite->setCurrentIndex(0);
    for (QPushButton* button : {window->cmdLoad, window->cmdSave}) {
        const Snapshot before = Snapshot::of(*window, rom.path());
        const auto messages = collectMessages([button] { QTest::mouseClick(button, Qt::LeftButton); });
        expectUnchanged(before, *window, rom.path());
        expectOneWarning(messages, rom.path(), "too short");
    }
    // Seeking past the end and writing would have left a file of 786496 bytes.
    EXPECT_EQ(QFileInfo(rom.path()).size(), 0);
}

}  // namespace
