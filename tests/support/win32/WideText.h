#pragma once

#include <string>

namespace testsupport {

// UTF-8 text as the UTF-16 that Win32 calls take, and back.
std::wstring wideText(const std::string& text);
std::string narrowText(const std::wstring& text);

}  // namespace testsupport
