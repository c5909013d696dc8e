/*
 * Ties the --palette option to the readers in exchange and turns their answer into a colour rule
 * or a problem. paletteCheck judges the argument's text alone; colourRuleOf reads the source, and
 * givenReadingPalette puts that reading off until the returned function is called. A failure comes
 * back as a text in problem beside a default rule, so problem has to be looked at first.
 */
#include "cli/PaletteOption.h"

#include "formats/palette/PaletteFormats.h"

#include <optional>
#include <utility>

namespace cli {

std::string paletteCheck(std::string_view source)
{
    return exchange::romOffsetProblem(source);
}

ColourRuleChoice colourRuleOf(const Invocation& invocation, const std::string& romPath, PaletteUse use)
{
    const std::optional<std::string> source = invocation.value(kPaletteOption.name);
    if (!source) {
        // Without the option, the default rule and an empty problem.
        return {};
    }
    const exchange::SourcePalette palette = exchange::readPaletteSource(*source, romPath);
    if (!palette.problem.empty()) {
        return {exchange::ColourRule(), palette.problem};
    }
    // Two equal colours can still be written, but a pixel of that colour could not be turned back
    // into one index.
    if (use == PaletteUse::Reading) {
        if (std::string problem = exchange::duplicateProblem(palette); !problem.empty()) {
            return {exchange::ColourRule(), std::move(problem)};
        }
    }
    return {exchange::ColourRule(palette.colours), {}};
}

std::function<std::string(exchange::ColourRule& rule)> givenReadingPalette(const Invocation& invocation,
                                                                           const std::string& romPath)
{
    if (!invocation.has(kPaletteOption.name)) {
        // An empty function, which the caller must test for, since calling it would throw.
        return {};
    }
    // Both arguments are captured by reference and so must outlive the returned function. On a
    // failure the rule is still assigned, with the default one.
    return [&invocation, &romPath](exchange::ColourRule& rule) {
        ColourRuleChoice colours = colourRuleOf(invocation, romPath, PaletteUse::Reading);
        rule = colours.rule;
        return colours.problem;
    };
}

std::string paletteHelp()
{
    return "With --palette SOURCE, the image is in that palette's four colours, index 0\n"
           "first, in place of the default display colours. SOURCE is a palette file\n"
           "of one of these formats:\n" +
           formats::palette::paletteFormatsHelp() +
           "or one of these:\n"
           "  colours in the argument --palette '#E0F8D0,#88C070,#346856,#081820'\n"
           "    #RRGGBB colours separated by commas, when SOURCE begins with \"#\".\n"
           "  rom:OFFSET             --palette rom:0x1F2A0\n"
           "    four Game Boy Color colours of two bytes each at that byte offset of\n"
           "    the ROM; see the palette command.\n"
           "  NAME:FILE              --palette gbcpal:dump\n"
           "    FILE read as the format NAME names, whatever FILE's name says.\n"
           "\"./rom:x\" names a file called rom:x, and \"./gbcpal:x\" one called gbcpal:x.\n"
           "A palette of more than four colours gives its first four; one of fewer is\n"
           "refused, as is a damaged file, with the file and the place.\n";
}
}  // namespace cli
