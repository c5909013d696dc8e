#pragma once

#include "SpritePalette.h"

#include <QList>
#include <QRgb>

#include <optional>

namespace cli {

// The editor's four default display colours in index order, the palette
// of every exported image.
QList<QRgb> defaultColourTable();

// The colour index a pixel of an image without a usable palette stands for:
// one of the default display colours, one of the four greys of Game Boy
// graphics tools (brightest is 0), or fully transparent (0). Nothing for
// any other colour and for every semi-transparent pixel.
std::optional<int> colourIndexOf(QRgb pixel);

}  // namespace cli
