/*
 * Formats numbers and texts for test reports without keeping any state.
 */
#include "tests/model/Describe.h"

#include <sstream>

namespace describe {

std::string hex(std::uint32_t value)
{
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << value;
    return out.str();
}

std::string shown(const QString& text)
{
    // 60 characters are still quoted whole; 61 become the first 25, dots and the last 25.
    if (text.size() <= 60) return '"' + text.toStdString() + '"';
    return '"' + text.left(25).toStdString() + "..." + text.right(25).toStdString() + "\" (" +
           std::to_string(text.size()) + " characters)";
}

}  // namespace describe
