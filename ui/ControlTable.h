#pragma once

#include <span>
#include <string_view>

namespace ui {

// The window design as data: every control of the main window with its
// container, place and size in twips, and its tab index. Changing the layout
// means changing one row.

enum class ControlKind {
    Frame,
    Canvas,
    PictureBox,
    ScrollBar,
    TextBox,
    CheckBox,
    Button,
    Label,
    ComboBox,
};

struct ControlRow {
    std::string_view name;
    int index;  // element of a control array, -1 for a single control
    ControlKind kind;
    std::string_view container;  // "" for the window's client area
    int left, top, width, height;  // twips
    int tabIndex;  // frames and labels keep theirs but never take the focus
    std::string_view caption;  // caption or initial text, "&" marks the access key
};

constexpr int kTwipsPerPixel = 15;

constexpr int twipsToPixels(int twips) { return twips / kTwipsPerPixel; }

// Client area below the menu bar, in twips (449 x 225 pixels).
constexpr int kClientWidthTwips = 6735;
constexpr int kClientHeightTwips = 3375;

std::span<const ControlRow> controlTable();

}  // namespace ui
