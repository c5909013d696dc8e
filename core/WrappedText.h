#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace modCore {

// The widest line of the tool's help.
constexpr std::size_t kHelpWidth = 78;

// The words of text in lines of at most kHelpWidth, each indented and
// ended with a line end; a word longer than a line stands on its own.
[[nodiscard]] std::string wrappedText(std::string_view text, std::size_t indent = 0);

}  // namespace modCore
