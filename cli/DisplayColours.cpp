/*
 * Maps pixels to colour indices and names the accepted colours for messages. ColourRule works with
 * the user's palette when it has one; otherwise it takes the default display colours and then the
 * four greys.
 */
#include "DisplayColours.h"

#include <cstdio>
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

// If a palette repeats a colour, the lowest index wins.
std::optional<int> indexIn(const QList<QRgb>& colours, QRgb pixel)
{
    for (int index = 0; index < colours.size(); ++index) {
        if (colours[index] == pixel) {
            return index;
        }
    }
    return std::nullopt;
}

std::string listed(const QList<QRgb>& colours)
{
    std::string text;
    for (const QRgb colour : colours) {
        text += (text.empty() ? "" : ", ") + hexColour(colour);
    }
    return text;
}

}  // namespace

QList<QRgb> defaultColourTable()
{
    QList<QRgb> table;
    for (const modCore::Colour colour : modCore::kDefaultPalette) {
        table.append(modCore::opaqueArgb(colour));
    }
    return table;
}

QList<QRgb> ColourRule::colourTable() const
{
    if (!palette_) {
        return defaultColourTable();
    }
    return QList<QRgb>(palette_->begin(), palette_->end());
}

// Alpha is settled first: a fully transparent pixel is 0 whatever its colour, and a partly
// transparent one has no index.
std::optional<int> ColourRule::indexOf(QRgb pixel) const
{
    if (qAlpha(pixel) == 0) {
        return 0;
    }
    if (qAlpha(pixel) != 255) {
        return std::nullopt;
    }
    // With a palette, a miss here is final. Without one the greys follow, so #555555 gives 2,
    // while a palette lacking that colour gives nothing.
    if (const std::optional<int> index = indexIn(colourTable(), pixel); index || palette_) {
        return index;
    }
    for (const auto& [grey, index] : kGreys) {
        if (grey == pixel) {
            return index;
        }
    }
    return std::nullopt;
}

std::string ColourRule::colourNames() const
{
    if (palette_) {
        return "none of the palette's colours (" + listed(colourTable()) + ")";
    }
    QList<QRgb> greys;
    for (const auto& [grey, index] : kGreys) {
        greys.append(grey);
    }
    return "neither a display colour (" + listed(defaultColourTable()) + ") nor a grey (" + listed(greys) + ")";
}

std::string hexColour(QRgb colour)
{
    // Seven characters, as in "#FFC080", and the closing zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", qRed(colour), qGreen(colour), qBlue(colour));
    return text;
}

// A rule made without a palette, so the default colours and greys apply.
std::optional<int> colourIndexOf(QRgb pixel)
{
    return ColourRule().indexOf(pixel);
}

}  // namespace cli
