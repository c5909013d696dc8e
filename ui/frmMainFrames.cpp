#include "ui/frmMain.h"

#include "core/DrawSprite.h"
#include "core/FrameLabels.h"
#include "core/Quoted.h"
#include "rom/FrameMath.h"
#include "ui/MessageBox.h"
#include "ui/PictureBox.h"
#include "ui/SpriteCanvas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

namespace {

QString frameName(int frame, const QString& entryLabel)
{
    // The label goes in last, so a "%1" inside it stays plain text.
    return QStringLiteral("Frame %1 of \"%2\"").arg(frame).arg(entryLabel);
}

QString faultText(const files::FileResult& result) { return QString::fromStdString(files::describe(result)); }

}  // namespace

// encodeName yields the bytes Qt uses for file names, which need not match the UTF-8 of
// QString::toStdString.
std::string frmMain::romPath() const { return QFile::encodeName(dlgMain.fileName()).toStdString(); }

// With nothing selected the item data is invalid and toInt gives 0, so callers check
// frameCommandAllowed first.
std::int32_t frmMain::selectedBaseOffset() const { return cboSprite->itemData(cboSprite->currentIndex()).toInt(); }

bool frmMain::frameCommandAllowed() const
{
    return modCore::frameCommandAllowed(!dlgMain.fileName().isEmpty(), cboSprite->currentIndex());
}

void frmMain::mnuFileLoad_Click() { dlgMain.showOpen(this); }

void frmMain::cmdLoad_Click()
{
    if (!frameCommandAllowed()) return;
    readFrame(0);
}

void frmMain::cmdSpriteFwd_Click()
{
    if (!frameCommandAllowed()) return;
    // An empty result means there is no frame to step to: nothing is read and the label stays.
    if (const auto frame = modCore::nextFrame(lblSpritePos->text().toStdString())) readFrame(*frame);
}

void frmMain::cmdSpriteBwd_Click()
{
    if (!frameCommandAllowed()) return;
    if (const auto frame = modCore::previousFrame(lblSpritePos->text().toStdString())) readFrame(*frame);
}

void frmMain::readFrame(int frame)
{
    // The swatch colours become the drawing palette, but only once the frame
    // has been read: a failed read leaves every part of the state as it was.
    modCore::SpritePalette palette;
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = picPallette[i]->backColor();

    const std::int32_t baseOffset = selectedBaseOffset();
    const std::string path = romPath();
    // Under the tool's lock, so that the frame is read as the tool's last
    // write left the file, never in the middle of one.
    rom::RomLock lock;
    if (const std::string refusal = lockRom(path, lock); !refusal.empty()) {
        reportReadFault(frame, QString::fromStdString(refusal));
        return;
    }
    std::array<std::uint8_t, modCore::kFrameBytes> bytes{};
    const files::FileResult result = rom::readBytes(path, rom::frameOffset(baseOffset, frame), bytes);
    if (!result) {
        reportReadFault(frame, faultText(result));
        return;
    }

    core.Palette = palette;
    core.Sprite = modCore::SpriteFrame::fromBytes(bytes);
    modCore::DrawSprite(*picSprite, core.Sprite, core.Palette);
    lblAddress->setText(QString::fromStdString(modCore::addressLabelText(baseOffset)));
    lblSpritePos->setText(QString::fromStdString(modCore::frameLabelText(frame)));
}

void frmMain::cmdSave_Click()
{
    if (!frameCommandAllowed()) return;
    const int frame = modCore::frameNumberFromLabel(lblSpritePos->text().toStdString());
    const std::string path = romPath();
    // The tool holds this lock from its read of the ROM to the rename of its
    // new one over it: a save in between would be lost with the old file.
    rom::RomLock lock;
    if (const std::string refusal = lockRom(path, lock); !refusal.empty()) {
        reportSaveFault(frame, QString::fromStdString(refusal), false);
        return;
    }
    const files::FileResult result =
        rom::writeBytes(path, rom::frameOffset(selectedBaseOffset(), frame), core.Sprite.toBytes());
    if (!result) reportSaveFault(frame, faultText(result), rom::fileMayHaveChanged(result));
}

std::string frmMain::lockRom(const std::string& path, rom::RomLock& lock)
{
    // Only once the lock turns out to be held does the window show that it
    // waits: a wait cursor and its caption. It keeps painting itself; what
    // the user does meanwhile is taken once the wait is over, and a close
    // then too.
    const QString caption = windowTitle();
    auto whileWaiting = [&] {
        if (!waitingForLock_) {
            waitingForLock_ = true;
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const QString name = QFileInfo(dlgMain.fileName()).fileName();
            setWindowTitle(caption + QStringLiteral(" (waiting for \"%1\" to be free)").arg(name));
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    std::string refusal = files::describe(rom::lockRom(path, lock, romLockWait, whileWaiting));
    if (waitingForLock_) {
        waitingForLock_ = false;
        QApplication::restoreOverrideCursor();
        setWindowTitle(caption);
    }
    if (closeAfterWait_) {
        closeAfterWait_ = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
    if (lock.waitedOut()) {
        refusal = modCore::quoted(path)
            + " is being written by another program, which holds its lock (the tool's import, import-all and "
              "fix-checksum do while they write it); the editor waited "
            + std::to_string(romLockWait.count()) + " ms for it to be free, then gave up.";
    }
    return refusal;
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (waitingForLock_) {
        closeAfterWait_ = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void frmMain::reportReadFault(int frame, const QString& fault)
{
    ui::showWarning(this, frameName(frame, cboSprite->currentText()) + QStringLiteral(" could not be read.\n\n")
                          + fault
                          + QStringLiteral("\n\nNothing was changed: the file, the frame in memory, the canvas "
                                           "and the frame labels are as they were."));
}

void frmMain::reportSaveFault(int frame, const QString& fault, bool fileMayHaveChanged)
{
    const QString fileState = fileMayHaveChanged
        ? QStringLiteral("The 64 bytes of this frame in the file may not hold the frame in memory; the rest "
                         "of the file is unchanged.")
        : QStringLiteral("Nothing was written. The file was not changed.");
    ui::showWarning(this, frameName(frame, cboSprite->currentText()) + QStringLiteral(" could not be saved.\n\n")
                          + fault + QStringLiteral("\n\n") + fileState
                          + QStringLiteral(" The edited frame is still in memory: save it again once the "
                                           "problem is solved."));
}
