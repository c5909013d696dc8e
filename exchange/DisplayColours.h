#pragma once

#include "core/SpritePalette.h"

#include "formats/Colour.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace exchange {

// Four opaque colours for the colour indices 0 to 3, as a palette gives them.
using FourColours = std::array<formats::Argb, 4>;

// The editor's four default display colours in index order, the palette
// of every image exported without a palette of its own.
std::vector<formats::Argb> defaultColourTable();

// Which colours images are written in and which colours are read as which
// colour index. Without a palette: written in the default display colours,
// read from them, the four greys of Game Boy graphics tools (brightest is
// 0) and full transparency (0). With one: written in its four colours, and
// read from exactly those and full transparency, so that a colour the
// artist did not mean is never taken for one of the sprite's.
class ColourRule {
public:
    ColourRule();
    explicit ColourRule(const FourColours& palette) : palette_(palette), table_(palette) {}

    bool hasPalette() const { return palette_.has_value(); }

    // The four colours an image is written in, index 0 first.
    std::vector<formats::Argb> colourTable() const;

    // The colour index a pixel stands for; nothing for any other colour and
    // for every semi-transparent pixel. The four colours are held, not made
    // anew for each pixel looked up.
    std::optional<int> indexOf(formats::Argb pixel) const;

    // What a colour that is not read is not, as a message says it:
    // "neither a display colour (...) nor a grey (...)".
    std::string colourNames() const;

private:
    std::optional<FourColours> palette_;
    FourColours table_{};  // the palette's colours, or the default display colours
};

// A colour as #RRGGBB, the way messages, help and palette files show it.
std::string hexColour(formats::Argb colour);

// The colour index of a pixel by the rule without a palette.
std::optional<int> colourIndexOf(formats::Argb pixel);

}  // namespace exchange
