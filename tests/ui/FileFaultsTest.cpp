#include "WindowTestSupport.h"

#include "SpriteCanvas.h"
#include "WriteProtection.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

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

    static Snapshot of(const frmMain& window, const QString& path)
    {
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
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
    EXPECT_EQ(messages[0].title, QStringLiteral("Brimvale Sprite Editor"));
    EXPECT_EQ(messages[0].buttonCount, 1);
    EXPECT_TRUE(messages[0].text.contains(path)) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains(QString::fromUtf8(says))) << messages[0].text.toStdString();
}

// A window that has loaded frame 2 of entry 3 from a good ROM and has a
// painted edit in memory, so that a fault has something to destroy.
struct LoadedWindow {
    TempRom rom;
    std::unique_ptr<frmMain> window = makeWindow();

    LoadedWindow()
    {
        window->dlgMain.setFileName(rom.path());
        window->cboSprite->setCurrentIndex(3);
        QTest::mouseClick(window->cmdLoad, Qt::LeftButton);
        QTest::mouseClick(window->cmdSpriteFwd, Qt::LeftButton);
        QTest::mouseClick(window->cmdSpriteFwd, Qt::LeftButton);
        QTest::mouseClick(window->picPallette[3], Qt::LeftButton);
        QTest::mouseClick(window->picSprite, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }

    void pressEveryFileCommand(std::vector<SeenMessage>& messages)
    {
        for (QPushButton* button : {window->cmdLoad, window->cmdSpriteFwd, window->cmdSpriteBwd, window->cmdSave}) {
            SCOPED_TRACE(button->objectName().toStdString());
            const Snapshot before = Snapshot::of(*window, window->dlgMain.fileName());
            const auto seen = collectMessages([button] { QTest::mouseClick(button, Qt::LeftButton); });
            expectUnchanged(before, *window, window->dlgMain.fileName());
            messages.insert(messages.end(), seen.begin(), seen.end());
            ASSERT_EQ(seen.size(), 1u);
        }
    }
};

TEST(FileFaults, FileThatIsGone)
{
    LoadedWindow w;
    QFile::remove(w.rom.path());
    std::vector<SeenMessage> messages;
    w.pressEveryFileCommand(messages);
    for (const SeenMessage& m : messages) expectOneWarning({m}, w.rom.path(), "does not exist");
    EXPECT_FALSE(QFile::exists(w.rom.path()));
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("Nothing was changed")));
    EXPECT_TRUE(messages[3].text.contains(QStringLiteral("The file was not changed")));
}

TEST(FileFaults, DirectoryInPlaceOfTheFile)
{
    LoadedWindow w;
    QFile::remove(w.rom.path());
    ASSERT_TRUE(QDir().mkdir(w.rom.path()));
    std::vector<SeenMessage> messages;
    w.pressEveryFileCommand(messages);
    for (const SeenMessage& m : messages) expectOneWarning({m}, w.rom.path(), "not a regular file");
}

TEST(FileFaults, PipeInPlaceOfTheFileDoesNotHang)
{
    LoadedWindow w;
    QFile::remove(w.rom.path());
    ASSERT_EQ(::mkfifo(QFile::encodeName(w.rom.path()).constData(), 0600), 0);
    std::vector<SeenMessage> messages;
    w.pressEveryFileCommand(messages);
    for (const SeenMessage& m : messages) expectOneWarning({m}, w.rom.path(), "not a regular file");
}

TEST(FileFaults, FileThatCannotBeOpenedForWriting)
{
    LoadedWindow w;
    const testsupport::WriteProtection unwritable(QFile::encodeName(w.rom.path()).toStdString());
    if (!unwritable.effective()) GTEST_SKIP() << "this machine lets the test process write a read-only file";
    std::vector<SeenMessage> messages;
    w.pressEveryFileCommand(messages);
    for (const SeenMessage& m : messages) expectOneWarning({m}, w.rom.path(), "cannot be opened for reading and writing");
}

TEST(FileFaults, FileTooShortForTheFrame)
{
    // Entry 3 (787776) frame 2 is bytes 787904..787967; the file ends inside it.
    LoadedWindow w;
    auto content = w.rom.bytes();
    content.resize(787904 + 10);
    w.rom.write(content);

    for (QPushButton* button : {w.window->cmdSpriteFwd, w.window->cmdSave}) {
        SCOPED_TRACE(button->objectName().toStdString());
        const Snapshot before = Snapshot::of(*w.window, w.rom.path());
        const auto messages = collectMessages([button] { QTest::mouseClick(button, Qt::LeftButton); });
        expectUnchanged(before, *w.window, w.rom.path());
        expectOneWarning(messages, w.rom.path(), "787914");
    }
    // Frames 0 and 1 still lie inside the file and still load.
    const auto messages = collectMessages([&] { QTest::mouseClick(w.window->cmdSpriteBwd, Qt::LeftButton); });
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(w.window->lblSpritePos->text(), QStringLiteral("1/5"));
}

TEST(FileFaults, EmptyFileAndSaveThatWouldGrowIt)
{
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
    EXPECT_EQ(QFileInfo(rom.path()).size(), 0);
}

}  // namespace
