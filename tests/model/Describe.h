#pragma once

#include <QString>

#include <cstdint>
#include <string>

// How the model tests write values into an action's description and a
// difference's report.
namespace describe {

std::string hex(std::uint32_t value);

// Long texts are shown by their length and ends only.
std::string shown(const QString& text);

}  // namespace describe
