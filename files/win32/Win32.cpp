/*
 * Carries names between the program's UTF-8 and the UTF-16 of the wide Windows calls, and files
 * between system handles and C runtime descriptors. wideOf and openLockFile return 0 or an error
 * code, while textOfWide and finalPath fail with an empty string. The lock file opener builds on
 * both conversions: its name goes through wideOf, its handle through descriptorOf.
 */
#include "files/win32/Win32.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace files::win32 {

int wideOf(const std::string& text, std::wstring& wide)
{
    wide.clear();
    if (text.empty()) {
        return 0;
    }
    const int size = static_cast<int>(text.size());
    // Malformed UTF-8 is an error here, not replaced by a substitute character, which could lead
    // to another name. This first call only measures.
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) {
        return static_cast<int>(::GetLastError());
    }
    wide.resize(static_cast<std::size_t>(length));
    if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length) != length) {
        const int error = static_cast<int>(::GetLastError());
        wide.clear();
        return error;
    }
    // A name holds no NUL: the system would stop reading it there.
    if (wide.find(L'\0') != std::wstring::npos) {
        wide.clear();
        return ERROR_INVALID_NAME;
    }
    return 0;
}

std::string textOfWide(const std::wstring& wide)
{
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    }
    return text;
}

HANDLE handleOf(int fd)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// Takes over the handle: closing the descriptor closes it, and on failure it is closed here, so
// the caller must not close it either way.
int descriptorOf(HANDLE handle)
{
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
    }
    return fd;
}

std::string finalPath(HANDLE handle)
{
    std::wstring wide(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(handle, wide.data(), static_cast<DWORD>(wide.size()), 0);
    // A buffer too small returns the size needed; success returns the length without the closing
    // NUL, so less than the size.
    if (length >= wide.size()) {
        wide.resize(length + 1);
        length = ::GetFinalPathNameByHandleW(handle, wide.data(), static_cast<DWORD>(wide.size()), 0);
    }
    if (length == 0 || length >= wide.size()) {
        return {};
    }
    wide.resize(length);
    // Tested first, since the shorter prefix matches it too: "\\?\UNC\host\share" becomes
    // "\\host\share", and "\\?\C:\a" becomes "C:\a".
    if (wide.starts_with(L"\\\\?\\UNC\\")) {
        wide = L"\\\\" + wide.substr(8);
    } else if (wide.starts_with(L"\\\\?\\")) {
        wide = wide.substr(4);
    }
    return textOfWide(wide);
}

int openLockFile(const std::string& name, int& fd)
{
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) {
        return static_cast<int>(::GetLastError());
    }
    std::wstring wide;
    if (const int error = wideOf(name, wide); error != 0) {
        return error;
    }
    const std::wstring path = std::wstring(folder, length) + wide;
    // Opened or created alike, and shared fully, so that other runs can open the file and wait on
    // its lock.
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return static_cast<int>(::GetLastError());
    }
    fd = descriptorOf(handle);
    return fd < 0 ? ERROR_TOO_MANY_OPEN_FILES : 0;
}

}  // namespace files::win32
