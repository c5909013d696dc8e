/*
 * Converts text between UTF-8 and the UTF-16 of Win32 calls. For text that is not empty, each
 * direction calls the API twice: first to learn the length, then to fill a string of exactly that
 * length.
 */
#include "tests/support/win32/WideText.h"

#include <stdexcept>

#include <windows.h>

namespace testsupport {

std::wstring wideText(const std::string& text)
{
    // The API fails on a length of 0, so without this line empty text would be reported as not
    // UTF-8.
    if (text.empty()) return {};
    const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0);
    if (size <= 0) throw std::runtime_error("not UTF-8: " + text);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(),
                          size);
    return wide;
}

std::string narrowText(const std::wstring& text)
{
    if (text.empty()) return {};
    // With flags 0 an unpaired surrogate becomes U+FFFD instead of an error, so this direction
    // does not throw for it.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr,
                          nullptr);
    return narrow;
}

}  // namespace testsupport
