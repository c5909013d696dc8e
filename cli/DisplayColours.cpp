#include "DisplayColours.h"

#include <array>
#include <utility>

namespace cli {

namespace {

// #FFFFFF and #000000 are both a display colour and a grey, with the same
// index either way, so the two rules never disagree.
constexpr std::array<std::pair<QRgb, int>, 4> kGreys = {{
    {qRgb(0xFF, 0xFF, 0xFF), 0},
    {qRgb(0xAA, 0xAA, 0xAA), 1},
    {qRgb(0x55, 0x55, 0x55), 2},
    {qRgb(0x00, 0x00, 0x00), 3},
}};

}  // namespace

QList<QRgb> defaultColourTable()
{
    QList<QRgb> table;
    for (const modCore::Colour colour : modCore::kDefaultPalette) {
        table.append(modCore::opaqueArgb(colour));
    }
    return table;
}

std::optional<int> colourIndexOf(QRgb pixel)
{
    if (qAlpha(pixel) == 0) {
        return 0;
    }
    if (qAlpha(pixel) != 255) {
        return std::nullopt;
    }
    const QList<QRgb> display = defaultColourTable();
    for (int index = 0; index < display.size(); ++index) {
        if (display[index] == pixel) {
            return index;
        }
    }
    for (const auto& [grey, index] : kGreys) {
        if (grey == pixel) {
            return index;
        }
    }
    return std::nullopt;
}

}  // namespace cli
