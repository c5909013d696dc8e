#pragma once

#include "cli/Command.h"
#include "exchange/DisplayColours.h"
#include "exchange/PaletteSource.h"

#include <functional>
#include <string>
#include <string_view>

namespace cli {

// Why SOURCE is wrong usage before anything is read: a rom:OFFSET whose
// offset is no byte offset; empty for any other source.
std::string paletteCheck(std::string_view source);

// The option of every command that writes or reads images in a palette of
// the user's; a command takes it with this row and colourRuleOf.
constexpr Option kPaletteOption = {"--palette", "SOURCE", OptionKind::Text, paletteCheck};

// What a command does with the palette: writing images in it takes any four
// colours; reading images needs four different ones.
enum class PaletteUse { Writing, Reading };

// The colour rule of a command's --palette: the palette's when the option is
// given, else the default one. problem says why the palette cannot be used.
struct [[nodiscard]] ColourRuleChoice {
    exchange::ColourRule rule;
    std::string problem;
};
ColourRuleChoice colourRuleOf(const Invocation& invocation, const std::string& romPath, PaletteUse use);

// --palette as the jobs that read a folder's images take it: nothing without
// the option; else a call that sets the rule to the option's palette, read
// when the job needs it, or says why that palette cannot read images.
std::function<std::string(exchange::ColourRule& rule)> givenReadingPalette(const Invocation& invocation,
                                                                           const std::string& romPath);

// The help of --palette, the same in every command that takes it.
std::string paletteHelp();

}  // namespace cli
