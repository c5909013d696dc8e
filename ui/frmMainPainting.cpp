/*
 * Turns a press or drag on the sprite picture into one pixel of one of four tiles, stored in
 * core.Sprite, then repaints just that 8 by 8 box.
 */
#include "ui/frmMain.h"

#include "core/BitText.h"
#include "ui/PictureBox.h"
#include "ui/SpriteCanvas.h"

#include <cmath>

void frmMain::picSprite_MouseDown(int, int, float X, float Y)
{
    // Written so that a NaN coordinate is refused too.
    if (!(X >= 0.0f && X < 128.0f && Y >= 0.0f && Y < 128.0f)) return;

    const bool right = X >= 64.0f;
    const bool bottom = Y >= 64.0f;
    modCore::Tile& tile = core.Sprite.tiles[(bottom ? 2 : 0) + (right ? 1 : 0)];
    const float tx = right ? 64.0f : 0.0f;
    const float ty = bottom ? 64.0f : 0.0f;

    // Position counts from 1: X 75, Y 20 gives tile 1, row 2, position 2, so bytes 4 and 5 change.
    const auto row = std::size_t(std::trunc((Y - ty) / 8.0f));
    const auto position = std::uint8_t(std::trunc((X - tx) / 8.0f) + 1.0f);
    // Colour 2 puts 0 in the row's first byte and 1 in its second.
    const char* lowPlane = core.CurColor % 2 ? "1" : "0";
    const char* highPlane = core.CurColor / 2 ? "1" : "0";

    tile[2 * row] = modCore::BinToByte(modCore::ReplaceChar(modCore::ByteToBin(tile[2 * row]), lowPlane, position));
    tile[2 * row + 1] =
        modCore::BinToByte(modCore::ReplaceChar(modCore::ByteToBin(tile[2 * row + 1]), highPlane, position));

    const modCore::Colour colour = picPallette[core.CurColor]->backColor();
    picSprite->fillBox(std::trunc(X / 8.0f) * 8.0f, std::trunc(Y / 8.0f) * 8.0f, colour);
}

void frmMain::picSprite_MouseMove(int Button, int Shift, float X, float Y)
{
    // Moves with no button held paint nothing.
    if (Button > 0) picSprite_MouseDown(Button, Shift, X, Y);
}
