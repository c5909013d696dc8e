/*
 * Holds the window's layout as one constant table, handed out read-only. A control's left and top
 * count from its container's corner, so picForeColor at 240 lies inside Frame2, which itself
 * starts at 2400. Every measure is a multiple of 15 twips, so twipsToPixels loses nothing:
 * picSprite's 1920 becomes 128 pixels. The picPallette boxes are 375 wide but 360 apart, so
 * neighbours share one pixel column. Rows with the same name differ by index, and tab indices
 * needn't follow row order: hsB has 21 and txtG 22.
 */
#include "ui/ControlTable.h"

#include <array>

namespace ui {

namespace {

using K = ControlKind;

// Rows are in the order of their containers: a container comes before what it holds.
constexpr std::array kControls = {
    ControlRow{"Frame1", -1, K::Frame, "", 120, 120, 2175, 2295, 0, ""},
    ControlRow{"picSprite", -1, K::Canvas, "Frame1", 120, 240, 1920, 1920, 1, ""},
    ControlRow{"Frame2", -1, K::Frame, "", 2400, 120, 4215, 2295, 2, ""},
    ControlRow{"picForeColor", -1, K::PictureBox, "Frame2", 240, 240, 375, 855, 13, ""},
    ControlRow{"picPallette", 0, K::PictureBox, "Frame2", 960, 240, 375, 855, 14, ""},
    ControlRow{"picPallette", 1, K::PictureBox, "Frame2", 1320, 240, 375, 855, 15, ""},
    ControlRow{"picPallette", 2, K::PictureBox, "Frame2", 1680, 240, 375, 855, 16, ""},
    ControlRow{"picPallette", 3, K::PictureBox, "Frame2", 2040, 240, 375, 855, 17, ""},
    ControlRow{"hsR", -1, K::ScrollBar, "Frame2", 2520, 240, 975, 135, 18, ""},
    ControlRow{"txtR", -1, K::TextBox, "Frame2", 3600, 240, 495, 255, 19, ""},
    ControlRow{"hsG", -1, K::ScrollBar, "Frame2", 2520, 600, 975, 135, 20, ""},
    ControlRow{"txtG", -1, K::TextBox, "Frame2", 3600, 600, 495, 255, 22, ""},
    ControlRow{"hsB", -1, K::ScrollBar, "Frame2", 2520, 960, 975, 135, 21, ""},
    ControlRow{"txtB", -1, K::TextBox, "Frame2", 3600, 960, 495, 255, 23, ""},
    ControlRow{"chkGrid", -1, K::CheckBox, "Frame2", 120, 1440, 1335, 255, 3, "Gridlines"},
    ControlRow{"cmdSave", -1, K::Button, "Frame2", 120, 1800, 1215, 375, 24, "&Save"},
    ControlRow{"lblAddress", -1, K::Label, "Frame2", 3240, 1920, 840, 210, 12, "0x000000"},
    ControlRow{"Frame3", -1, K::Frame, "", 120, 2520, 2175, 735, 4, ""},
    ControlRow{"cmdSpriteBwd", -1, K::Button, "Frame3", 120, 240, 735, 255, 6, "<<"},
    ControlRow{"lblSpritePos", -1, K::Label, "Frame3", 930, 240, 315, 210, 7, "0/0"},
    ControlRow{"cmdSpriteFwd", -1, K::Button, "Frame3", 1320, 240, 735, 255, 5, ">>"},
    ControlRow{"Frame4", -1, K::Frame, "", 2400, 2520, 4215, 735, 8, ""},
    ControlRow{"lblEditor", 0, K::Label, "Frame4", 120, 240, 735, 210, 9, "Sprite:"},
    ControlRow{"cboSprite", -1, K::ComboBox, "Frame4", 960, 240, 2295, 330, 10, ""},
    ControlRow{"cmdLoad", -1, K::Button, "Frame4", 3360, 240, 615, 330, 11, "&Load"},
};

}  // namespace

// The span points at the constant array, which lasts as long as the program, so callers may keep
// it; its size follows the rows.
std::span<const ControlRow> controlTable() { return kControls; }

}  // namespace ui
