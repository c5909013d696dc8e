#pragma once

#include <QIcon>
#include <QImage>

namespace ui {

// The program's icon: a 16 x 16 character sprite in black, red and light
// orange on a transparent background, scaled by whole pixels to size x size.
QImage appIconImage(int size);

// The icon at 32 x 32 (the sprite at double size) and the other usual sizes.
QIcon appIcon();

}  // namespace ui
