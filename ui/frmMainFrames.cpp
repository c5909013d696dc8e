/*
 * Moves frames between the chosen file and core.Sprite. Load reads frame 0, while the forward and
 * backward commands work out the neighbouring frame from the text of lblSpritePos; all three go
 * through readFrame, which rewrites that label on success. Save writes the frame in memory to the
 * position the label names. Path and base offset are taken afresh for each command, not remembered
 * from the last load.
 */
#include "frmMain.h"

#include "DrawSprite.h"
#include "FrameLabels.h"
#include "FrameMath.h"
#include "MessageBox.h"
#include "PictureBox.h"
#include "SpriteCanvas.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>

namespace {

QString frameName(int frame, const QString& entryLabel)
{
    // The label goes in last, so a "%1" inside it stays plain text.
    return QStringLiteral("Frame %1 of \"%2\"").arg(frame).arg(entryLabel);
}

QString faultText(const rom::RomResult& result) { return QString::fromStdString(rom::describe(result)); }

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
    // A local buffer keeps a read that fails partway out of core.Sprite.
    std::array<std::uint8_t, modCore::kFrameBytes> bytes{};
    const rom::RomResult result = rom::readBytes(romPath(), rom::frameOffset(baseOffset, frame), bytes);
    if (!result) {
        reportReadFault(frame, result);
        return;
    }

    // Palette and sprite are both set before drawing, which uses them.
    core.Palette = palette;
    core.Sprite = modCore::SpriteFrame::fromBytes(bytes);
    modCore::DrawSprite(*picSprite, core.Sprite, core.Palette);
    lblAddress->setText(QString::fromStdString(modCore::addressLabelText(baseOffset)));
    // The next step or save starts from this text, so it changes only after a successful read.
    lblSpritePos->setText(QString::fromStdString(modCore::frameLabelText(frame)));
}

void frmMain::cmdSave_Click()
{
    if (!frameCommandAllowed()) return;
    const int frame = modCore::frameNumberFromLabel(lblSpritePos->text().toStdString());
    // core.Sprite is only read here, so a failed save can be repeated with the same edits.
    const rom::RomResult result =
        rom::writeBytes(romPath(), rom::frameOffset(selectedBaseOffset(), frame), core.Sprite.toBytes());
    if (!result) reportSaveFault(frame, result);
}

void frmMain::reportReadFault(int frame, const rom::RomResult& result)
{
    showWarning(this, frameName(frame, cboSprite->currentText()) + QStringLiteral(" could not be read.\n\n")
                          + faultText(result)
                          + QStringLiteral("\n\nNothing was changed: the file, the frame in memory, the canvas "
                                           "and the frame labels are as they were."));
}

void frmMain::reportSaveFault(int frame, const rom::RomResult& result)
{
    // Only failures that may have touched the file get the warning about its 64 bytes.
    const QString fileState = rom::fileMayHaveChanged(result)
        ? QStringLiteral("The 64 bytes of this frame in the file may not hold the frame in memory; the rest "
                         "of the file is unchanged.")
        : QStringLiteral("The file was not changed.");
    showWarning(this, frameName(frame, cboSprite->currentText()) + QStringLiteral(" could not be saved.\n\n")
                          + faultText(result) + QStringLiteral("\n\n") + fileState
                          + QStringLiteral(" The edited frame is still in memory: save it again once the "
                                           "problem is solved."));
}
