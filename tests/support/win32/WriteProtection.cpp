/*
 * Tells whether a file can be opened for writing, and holds a file read-only for the lifetime of a
 * WriteProtection. The constructor and the destructor both go through setImmutable, which returns
 * false when the attributes cannot be read or set.
 */
#include "tests/support/WriteProtection.h"

#include "tests/support/win32/WideText.h"

#include <windows.h>

namespace testsupport {

bool openableForWriting(const std::string& path)
{
    // OPEN_EXISTING makes a missing path fail instead of creating it, and sharing every kind of
    // access lets the probe coexist with other handles that share likewise.
    const HANDLE file = ::CreateFileW(wideText(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(file);
    return true;
}

// The read-only attribute binds every user on Windows, an administrator too:
// there is no stronger attribute to set.
bool setImmutable(const std::string& path, bool on)
{
    const std::wstring name = wideText(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    // The other attributes are carried over, since the call below replaces the whole set.
    const DWORD wanted = on ? (attributes | FILE_ATTRIBUTE_READONLY) : (attributes & ~FILE_ATTRIBUTE_READONLY);
    return ::SetFileAttributesW(name.c_str(), wanted) != 0;
}

WriteProtection::WriteProtection(std::string path) : path_(std::move(path))
{
    immutable_ = setImmutable(path_, true);
}

WriteProtection::~WriteProtection()
{
    if (immutable_) setImmutable(path_, false);
}

}  // namespace testsupport
