#include "ui/frmMain.h"

#include "core/NumberText.h"
#include "ui/PictureBox.h"

#include <QLineEdit>
#include <QScrollBar>

namespace {

// A colour box holds any text; its number is read by the leading-number rule
// and kept within the scroll bar's range, so that a text like "300" or "1e9"
// can never push a component past 255 into its neighbour.
std::uint8_t componentOf(const QLineEdit* textBox)
{
    return std::uint8_t(modCore::roundClamped(modCore::leadingNumber(textBox->text().toStdString()), 0, 255));
}

}  // namespace

frmMain::Channel frmMain::channel(int which) const
{
    switch (which) {
    case 0: return {hsR, txtR, &modCore::RGBTriple::R};
    case 1: return {hsG, txtG, &modCore::RGBTriple::G};
    default: return {hsB, txtB, &modCore::RGBTriple::B};
    }
}

void frmMain::picPallette_MouseDown(int Index, int Button, int, float, float)
{
    if (Button != 1) return;
    core.CurColor = std::uint8_t(Index);
    picForeColor->setBackColor(picPallette[std::size_t(Index)]->backColor());
    const modCore::RGBTriple& entry = core.PaletteRGB[core.CurColor];
    // Each text set here runs that box's change handling before the next one.
    txtR->setText(QString::fromStdString(modCore::decimalText(entry.R)));
    txtG->setText(QString::fromStdString(modCore::decimalText(entry.G)));
    txtB->setText(QString::fromStdString(modCore::decimalText(entry.B)));
}

void frmMain::channelTextChange(const Channel& ch)
{
    ch.scrollBar->setValue(componentOf(ch.textBox));
}

void frmMain::channelScrollChange(const Channel& ch)
{
    // The thumb's position, not the value: a drag reports each move before the
    // value follows, and writing the old value into the box would pull the
    // thumb back whenever that rewrite changes the box's text. At a value
    // change the two are the same.
    ch.textBox->setText(QString::fromStdString(modCore::decimalText(ch.scrollBar->sliderPosition())));
    core.PaletteRGB[core.CurColor].*ch.field = componentOf(ch.textBox);
    picPallette[core.CurColor]->setBackColor(modCore::colourFromRGB(componentOf(txtR), componentOf(txtG), componentOf(txtB)));
}

void frmMain::hsR_Change() { channelScrollChange(channel(0)); }
void frmMain::hsG_Change() { channelScrollChange(channel(1)); }
void frmMain::hsB_Change() { channelScrollChange(channel(2)); }

void frmMain::hsR_Scroll() { hsR_Change(); }
void frmMain::hsG_Scroll() { hsG_Change(); }
void frmMain::hsB_Scroll() { hsB_Change(); }

void frmMain::txtR_Change() { channelTextChange(channel(0)); }
void frmMain::txtG_Change() { channelTextChange(channel(1)); }
void frmMain::txtB_Change() { channelTextChange(channel(2)); }
