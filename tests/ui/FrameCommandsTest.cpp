/*
 * Checks Load, >>, << and Save against a real file, and the open dialog that names this file. The
 * selected entry gives a base offset and the frame label gives the frame number; frame k is the 64
 * bytes at base + 64 * k. Reads are compared with bytes cut from the file by frameAt, and saves
 * with a copy of the file made just before. The commands share the label, the sprite and the
 * palette of one window, so the order of clicks in a test matters.
 */
#include "tests/support/window/WindowTestSupport.h"

#include "ui/PictureBox.h"
#include "ui/SpriteCanvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Entries are not evenly spaced: entry 1 starts at 786816, 384 bytes on, but entry 2 at 787392,
// 576 bytes further. Offsets in these tests are therefore written out rather than calculated from
// the entry number.
constexpr std::int64_t kHeroWalking = 786432;  // entry 0
constexpr std::int64_t kNote = 816768;         // entry 67

modCore::SpriteFrame frameAt(const std::vector<std::uint8_t>& rom, std::int64_t offset)
{
    // The caller must keep offset + 64 within the ROM, as the copy does not check it.
    std::array<std::uint8_t, 64> bytes{};
    std::copy_n(rom.begin() + offset, 64, bytes.begin());
    return modCore::SpriteFrame::fromBytes(bytes);
}

// A window with a file name and a selected entry, but nothing read yet: the label still shows
// "0/0" and the sprite is all zero.
struct Session {
    TempRom rom;
    std::unique_ptr<frmMain> window = makeWindow();

    explicit Session(int entry = 0)
    {
        window->dlgMain.setFileName(rom.path());
        window->cboSprite->setCurrentIndex(entry);
    }
    QString frameLabel() const { return window->lblSpritePos->text(); }
};

TEST(FrameCommands, NothingHappensWithoutFileOrSelection)
{
    // Each pass leaves out one of the two things a command needs, first the file and then the
    // selection.
    for (bool withFile : {false, true}) {
        SCOPED_TRACE(withFile ? "file, no selection" : "no file");
        TempRom rom;
        auto window = makeWindow();
        if (withFile) window->dlgMain.setFileName(rom.path());
        else window->cboSprite->setCurrentIndex(0);
        // A mark that a read would overwrite and a save would put into the file.
        window->core.Sprite.byte(0) = 0xAB;
        const auto before = rom.bytes();
        const auto messages = collectMessages([&] {
            for (QPushButton* button : {window->cmdLoad, window->cmdSpriteFwd, window->cmdSpriteBwd, window->cmdSave})
                QTest::mouseClick(button, Qt::LeftButton);
        });
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(rom.bytes(), before);
        EXPECT_EQ(window->core.Sprite.byte(0), 0xAB);
        EXPECT_EQ(window->lblSpritePos->text(), QStringLiteral("0/0"));
        EXPECT_EQ(window->lblAddress->text(), QStringLiteral("0x000000"));
    }
}

TEST(FrameCommands, LoadReadsFrameZeroAndShowsTheBaseOffset)
{
    Session s;
    QTest::mouseClick(s.window->cmdLoad, Qt::LeftButton);
    // The pattern differs between nearby offsets, so equality also shows that the frame came from
    // the right place.
    EXPECT_EQ(s.window->core.Sprite, frameAt(s.rom.bytes(), kHeroWalking));
    EXPECT_EQ(s.window->lblAddress->text(), QStringLiteral("0x0C0000"));
    EXPECT_EQ(s.frameLabel(), QStringLiteral("0/5"));
}

TEST(FrameCommands, FrameLabelTransitions)
{
    // Steps from the start label "0/0": ">>" reads frame 1, "<<" does nothing.
    Session s(67);
    QTest::mouseClick(s.window->cmdSpriteBwd, Qt::LeftButton);
    EXPECT_EQ(s.frameLabel(), QStringLiteral("0/0"));
    // The sprite is still the zero frame, so << did not read frame 0 either.
    EXPECT_EQ(s.window->core.Sprite, modCore::SpriteFrame{});
    QTest::mouseClick(s.window->cmdSpriteFwd, Qt::LeftButton);
    EXPECT_EQ(s.frameLabel(), QStringLiteral("1/5"));
    // The label shows the base of the entry, 816768, although frame 1 itself starts 64 bytes
    // later.
    EXPECT_EQ(s.window->lblAddress->text(), QStringLiteral("0x0C7680"));
    EXPECT_EQ(s.window->core.Sprite, frameAt(s.rom.bytes(), kNote + 64));

    // Load goes back to frame 0 whatever the label showed, here from frame 1.
    QTest::mouseClick(s.window->cmdLoad, Qt::LeftButton);
    for (int k = 1; k <= 5; ++k) {
        QTest::mouseClick(s.window->cmdSpriteFwd, Qt::LeftButton);
        EXPECT_EQ(s.frameLabel(), QStringLiteral("%1/5").arg(k));
        EXPECT_EQ(s.window->core.Sprite, frameAt(s.rom.bytes(), kNote + 64 * k));
    }
    // Frame 5 of the last entry ends at byte 817151; there is no frame 6.
    s.window->core.Sprite.byte(0) ^= 0xFF;
    // The byte flipped above would be restored if this click read frame 5 again, so the sprite
    // must still differ from the file.
    QTest::mouseClick(s.window->cmdSpriteFwd, Qt::LeftButton);
    EXPECT_EQ(s.frameLabel(), QStringLiteral("5/5"));
    EXPECT_NE(s.window->core.Sprite, frameAt(s.rom.bytes(), kNote + 320));

    // Going back to frame 4 reads from the file and drops the flipped byte.
    for (int k = 4; k >= 0; --k) {
        QTest::mouseClick(s.window->cmdSpriteBwd, Qt::LeftButton);
        EXPECT_EQ(s.frameLabel(), QStringLiteral("%1/5").arg(k));
        EXPECT_EQ(s.window->core.Sprite, frameAt(s.rom.bytes(), kNote + 64 * k));
    }
    // At frame 0 there is no earlier frame, and the label stays instead of wrapping round to 5.
    QTest::mouseClick(s.window->cmdSpriteBwd, Qt::LeftButton);
    EXPECT_EQ(s.frameLabel(), QStringLiteral("0/5"));
}

// The file after a save differs from the one before in exactly the frame's
// 64 bytes, which hold the frame in memory.
void expectSavedAt(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after,
                   std::int64_t offset, const modCore::SpriteFrame& frame)
{
    // Equal sizes show that the save did not grow or cut the file, and keep the indexes below
    // valid for both copies.
    ASSERT_EQ(after.size(), before.size());
    const auto bytes = frame.toBytes();
    for (std::size_t i = 0; i < after.size(); ++i) {
        const auto o = std::int64_t(i);
        // For a save at 787392 the bytes 787392..787455 are compared with the frame and the others
        // with the old file.
        if (o >= offset && o < offset + 64)
            ASSERT_EQ(after[i], bytes[std::size_t(o - offset)]) << "frame byte " << o - offset;
        else
            ASSERT_EQ(after[i], before[i]) << "file byte " << i;
    }
}

TEST(FrameCommands, SaveBeforeAnyLoadWritesTheZeroFrameAsFrameZero)
{
    Session s(2);
    const auto before = s.rom.bytes();
    QTest::mouseClick(s.window->cmdSave, Qt::LeftButton);
    // The start label "0/0" counts as frame 0, so the target is the base of entry 2 with nothing
    // added.
    expectSavedAt(before, s.rom.bytes(), 787392, modCore::SpriteFrame{});
    EXPECT_EQ(s.frameLabel(), QStringLiteral("0/0"));
    EXPECT_EQ(s.window->lblAddress->text(), QStringLiteral("0x000000"));
}

TEST(FrameCommands, SaveWritesTheFrameTheLabelShowsOfTheSelectedEntry)
{
    Session s(0);
    QTest::mouseClick(s.window->cmdLoad, Qt::LeftButton);
    for (int i = 0; i < 3; ++i) QTest::mouseClick(s.window->cmdSpriteFwd, Qt::LeftButton);
    // Changes the frame in memory, so the save must take its bytes from there and not from the
    // file.
    s.window->core.Sprite.byte(5) = 0x5A;
    const modCore::SpriteFrame edited = s.window->core.Sprite;
    const modCore::SpritePalette palette = s.window->core.Palette;

    // Another entry is selected after the read: the save goes to that one.
    s.window->cboSprite->setCurrentIndex(41);
    // Read after the clicks and just before the save, so the save alone accounts for a difference.
    const auto before = s.rom.bytes();
    QTest::mouseClick(s.window->cmdSave, Qt::LeftButton);
    // Entry 41 starts at 805248 and the label still says frame 3, so the bytes written are
    // 805440..805503.
    expectSavedAt(before, s.rom.bytes(), 805248 + 3 * 64, edited);
    EXPECT_EQ(s.frameLabel(), QStringLiteral("3/5"));
    // Still the base of entry 0: choosing another entry or saving leaves the address label as the
    // last read set it.
    EXPECT_EQ(s.window->lblAddress->text(), QStringLiteral("0x0C0000"));
    EXPECT_EQ(s.window->core.Palette, palette);
    EXPECT_EQ(s.window->core.Sprite, edited);

    // ">>" instead reads the new entry's next frame.
    QTest::mouseClick(s.window->cmdSpriteFwd, Qt::LeftButton);
    EXPECT_EQ(s.frameLabel(), QStringLiteral("4/5"));
    // This read brings the label to the base of entry 41, 805248.
    EXPECT_EQ(s.window->lblAddress->text(), QStringLiteral("0x0C4980"));
    EXPECT_EQ(s.window->core.Sprite, frameAt(s.rom.bytes(), 805248 + 4 * 64));
}

TEST(FrameCommands, EditedSwatchColoursReachThePaletteAtTheNextReadOnly)
{
    Session s(0);
    // Selects swatch 2 so that the slider below acts on it.
    QTest::mouseClick(s.window->picPallette[2], Qt::LeftButton);
    s.window->hsG->setValue(128);
    // The slider has changed only the swatch; the palette keeps the old colour through the save as
    // well.
    EXPECT_EQ(s.window->core.Palette[2], 0x0000FFu);
    QTest::mouseClick(s.window->cmdSave, Qt::LeftButton);
    EXPECT_EQ(s.window->core.Palette[2], 0x0000FFu);
    QTest::mouseClick(s.window->cmdLoad, Qt::LeftButton);
    // Green 128 is 0x80 in the middle byte, so entry 2 goes from 0x0000FF to 0x0080FF once Load
    // takes over the swatches.
    EXPECT_EQ(s.window->core.Palette, (modCore::SpritePalette{0xFFFFFF, 0x80C0FF, 0x0080FF, 0x000000}));
}

TEST(FrameCommands, ReadFrameIsDrawnWithTheSwatchColours)
{
    TempRom rom;
    auto content = rom.bytes();
    // Frame 0 of entry 0: all pixels colour 3 except the top-left one, colour 1.
    std::fill_n(content.begin() + kHeroWalking, 64, 0xFF);
    // Byte 1 is the high plane of row 0. With 0x7F its bit 7 is clear while the low plane has it
    // set, so the leftmost pixel is binary 01, colour 1.
    content[std::size_t(kHeroWalking) + 1] = 0x7F;
    rom.write(content);

    auto window = makeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The grid would be painted over the sprite and could cover the pixels sampled below.
    window->chkGrid->setChecked(false);
    window->dlgMain.setFileName(rom.path());
    window->cboSprite->setCurrentIndex(0);
    QTest::mouseClick(window->picPallette[3], Qt::LeftButton);
    // 99 is 0x63, and blue is the highest of the three colour bytes.
    window->hsB->setValue(99);  // swatch 3 is now 0x630000
    QTest::mouseClick(window->cmdLoad, Qt::LeftButton);

    // One sprite pixel is 8 x 8 on the screen: (0, 0) and (7, 7) are opposite corners of the first
    // one, and (8, 0) already belongs to its neighbour.
    EXPECT_EQ(screenPixel(window->picSprite, 0, 0), 0x80C0FFu);
    EXPECT_EQ(screenPixel(window->picSprite, 7, 7), 0x80C0FFu);
    EXPECT_EQ(screenPixel(window->picSprite, 8, 0), 0x630000u);
    EXPECT_EQ(screenPixel(window->picSprite, 127, 127), 0x630000u);
}

TEST(FrameCommands, OpenDialogKeepsTheAcceptedNameAndACancelLeavesIt)
{
    // 1024 bytes hold no frame at all, which does not matter here because choosing a name reads
    // nothing.
    TempRom rom(1024, QStringLiteral("chosen rom.gb"));
    auto window = makeWindow();
    window->show();

    // Answers the open dialog as a user would. The answer is repeated on every
    // tick until the dialog's own loop has ended: an answer that arrives while
    // the dialog is still being shown, before that loop runs, is lost.
    auto chooseFile = [&window](bool accept, const QString& file) {
        // Local to the call, so the ticks end with it and cannot answer the dialog of the next
        // call.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [accept, file] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Ticks that come before the dialog is up find no modal widget and wait for the next
            // one.
            if (!dialog) return;
            EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
            EXPECT_EQ(dialog->nameFilters().size(), 2);
            if (accept) {
                // Typed into the name box, as a user does; the folder view
                // may still be loading.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                name->setText(file);
                // Called by name because accept() is protected in QFileDialog.
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                dialog->reject();
            }
        });
        poll.start();
        // Returns only after the dialog has closed, so the timer must already be running when this
        // is called.
        window->mnuFileLoad->trigger();
    };

    chooseFile(false, QString());
    EXPECT_TRUE(window->dlgMain.fileName().isEmpty());

    chooseFile(true, rom.path());
    EXPECT_EQ(window->dlgMain.fileName(), rom.path());
    // Accepting a name reads no frame; the label changes only with a command.
    EXPECT_EQ(window->lblSpritePos->text(), QStringLiteral("0/0"));

    // Now that a name is set, a cancel must keep it rather than clear it.
    chooseFile(false, QString());
    EXPECT_EQ(window->dlgMain.fileName(), rom.path());
}

TEST(FrameCommands, FilterListOffersRomsThenAllFiles)
{
    EXPECT_STREQ(ui::OpenFileDialog::kFilter, "Gameboy Roms (*.gbc, *.gb)|*.gbc;*.gb|All Files (*.*)|*.*");
    // The stored filter alternates description and patterns between bars. Each pair becomes one Qt
    // filter: the patterns go into brackets, semicolons turn into spaces, and *.* becomes *, which
    // also matches names without a dot.
    EXPECT_EQ(ui::OpenFileDialog::nameFilters(),
              (QStringList{QStringLiteral("Gameboy Roms (*.gbc, *.gb) (*.gbc *.gb)"), QStringLiteral("All Files (*.*) (*)")}));
}

TEST(FrameCommands, FileNamesWithSpacesAndNonAsciiWork)
{
    // Blanks, accented letters and Japanese characters each have to survive the way from the
    // dialog's name to the opened file, for reading and for writing.
    TempRom rom(1 << 20, QStringLiteral("my röm ñame 日本.gbc"));
    auto window = makeWindow();
    window->dlgMain.setFileName(rom.path());
    window->cboSprite->setCurrentIndex(1);
    QTest::mouseClick(window->cmdLoad, Qt::LeftButton);
    EXPECT_EQ(window->core.Sprite, frameAt(rom.bytes(), 786816));
    // Flips the first and last bit of the frame's last byte, so a save that did nothing, or
    // stopped one byte short, would show.
    window->core.Sprite.byte(63) ^= 0x81;
    // Read after the edit but before the save, so it still holds the original bytes.
    const auto before = rom.bytes();
    QTest::mouseClick(window->cmdSave, Qt::LeftButton);
    expectSavedAt(before, rom.bytes(), 786816, window->core.Sprite);
}

}  // namespace
