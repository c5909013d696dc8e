/*
 * Maps pixels to colour indices and back to the colours images are written in. A ColourRule holds
 * four opaque colours, taken from a palette or from the defaults, and whether palette_ is set
 * decides if the greys are accepted too. colourNames words the same choice for messages, so it has
 * to change together with indexOf.
 */
#include "exchange/DisplayColours.h"

#include "core/NumberText.h"

#include <algorithm>
#include <utility>

namespace exchange {

namespace {

// #FFFFFF and #000000 are both a display colour and a grey, with the same
// index either way, so the two rules never disagree.
constexpr std::array<std::pair<formats::Argb, int>, 4> kGreys = {{
    {formats::argb(0xFF, 0xFF, 0xFF), 0},
    {formats::argb(0xAA, 0xAA, 0xAA), 1},
    {formats::argb(0x55, 0x55, 0x55), 2},
    {formats::argb(0x00, 0x00, 0x00), 3},
}};

// The separator goes before each colour but the first, which is the one met while text is still
// empty.
std::string listed(const std::vector<formats::Argb>& colours)
{
    std::string text;
    for (const formats::Argb colour : colours) {
        text += (text.empty() ? "" : ", ") + hexColour(colour);
    }
    return text;
}

}  // namespace

std::vector<formats::Argb> defaultColourTable()
{
    std::vector<formats::Argb> table;
    for (const modCore::Colour colour : modCore::kDefaultPalette) {
        // The layouts differ in byte order: 0x80C0FF has red in its lowest byte and becomes
        // 0xFFFFC080.
        table.push_back(modCore::opaqueArgb(colour));
    }
    return table;
}

ColourRule::ColourRule()
{
    const std::vector<formats::Argb> defaults = defaultColourTable();
    // The copy fills table_ exactly because the default palette has four entries. palette_ stays
    // empty, which keeps the greys readable.
    std::copy(defaults.begin(), defaults.end(), table_.begin());
}

std::vector<formats::Argb> ColourRule::colourTable() const
{
    return {table_.begin(), table_.end()};
}

std::optional<int> ColourRule::indexOf(formats::Argb pixel) const
{
    // Full transparency is tested first, so the colour bits beneath it do not matter.
    if (formats::alphaOf(pixel) == 0) {
        return 0;
    }
    if (formats::alphaOf(pixel) != 255) {
        return std::nullopt;
    }
    // The comparison includes alpha, so a palette's entries must be opaque to be matched. If two
    // entries are equal, the lower index wins.
    for (std::size_t index = 0; index < table_.size(); ++index) {
        if (table_[index] == pixel) {
            return static_cast<int>(index);
        }
    }
    if (palette_) {
        return std::nullopt;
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
    std::vector<formats::Argb> greys;
    for (const auto& [grey, index] : kGreys) {
        greys.push_back(grey);
    }
    return "neither a display colour (" + listed(defaultColourTable()) + ") nor a grey (" + listed(greys) + ")";
}

std::string hexColour(formats::Argb colour)
{
    // The mask drops the alpha byte; hexDigits pads but does not cut, so 0xFFFFC080 would
    // otherwise show eight digits instead of #FFC080.
    return std::string(1, '#').append(modCore::hexDigits(colour & 0xFFFFFFu, 6));
}

std::optional<int> colourIndexOf(formats::Argb pixel)
{
    // Builds a rule, default table included, on every call; a loop over many pixels does better to
    // hold one ColourRule.
    return ColourRule().indexOf(pixel);
}

}  // namespace exchange
