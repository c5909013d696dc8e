#include "files/FileIo.h"

#include "files/win32/Win32.h"

#include <cstdio>
#include <cstdlib>
#include <io.h>
#include <thread>
#include <windows.h>

// The calls of the file layer on Windows. An error is a Windows error code
// (GetLastError); a descriptor is one of the C runtime, owning the handle
// that every call here takes.
namespace files {

namespace {

int lastError()
{
    return static_cast<int>(::GetLastError());
}

// Opens path to look at it, never to read or write it: a folder as well as
// a file, and with atLink a link (any reparse point) itself.
int openToLook(const std::string& path, bool atLink, HANDLE& handle)
{
    std::wstring wide;
    if (const int error = win32::wideOf(path, wide); error != 0) {
        return error;
    }
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (atLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    handle = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, flags, nullptr);
    return handle == INVALID_HANDLE_VALUE ? lastError() : 0;
}

int statusOfHandle(HANDLE handle, FileStatus& status)
{
    ::SetLastError(0);
    const DWORD type = ::GetFileType(handle);
    if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != 0) {
        return lastError();
    }
    status = FileStatus{};
    if (type == FILE_TYPE_CHAR) {
        status.kind = FileKind::CharacterDevice;
        return 0;
    }
    if (type == FILE_TYPE_PIPE) {
        status.kind = FileKind::Fifo;
        return 0;
    }
    if (type != FILE_TYPE_DISK) {
        status.kind = FileKind::Other;
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle, &information)) {
        return lastError();
    }
    const DWORD attributes = information.dwFileAttributes;
    status.kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? FileKind::Link
                  : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0   ? FileKind::Folder
                                                                   : FileKind::Regular;
    status.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) |
                                            information.nFileSizeLow);
    status.device = information.dwVolumeSerialNumber;
    status.file = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    return 0;
}

int lookAtHandle(const std::string& path, bool atLink, FileStatus& status)
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (const int error = openToLook(path, atLink, handle); error != 0) {
        return error;
    }
    const int error = statusOfHandle(handle, status);
    ::CloseHandle(handle);
    return error;
}

// The transfer of one call: a count below 4 GiB.
DWORD stepOf(std::size_t left)
{
    constexpr std::size_t kMostAStep = 1U << 30;
    return static_cast<DWORD>(left < kMostAStep ? left : kMostAStep);
}

OVERLAPPED at(std::int64_t offset)
{
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFU);
    place.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return place;
}

}  // namespace

std::string errorText(int error)
{
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text), 0,
        nullptr);
    if (length == 0 || text == nullptr) {
        return "Windows error " + std::to_string(static_cast<unsigned long>(static_cast<DWORD>(error)));
    }
    std::wstring wide(text, length);
    ::LocalFree(text);
    // The system's sentences end in a full stop and a line end; a message
    // that quotes one ends its own sentence.
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ' || wide.back() == L'.')) {
        wide.pop_back();
    }
    return win32::textOfWide(wide);
}

OpenFailure openFailure(int error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return OpenFailure::NotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return OpenFailure::AccessDenied;
    default:
        return OpenFailure::Other;
    }
}

bool alreadyExists(int error)
{
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
}

bool folderNotEmpty(int error)
{
    return error == ERROR_DIR_NOT_EMPTY;
}

int lookAt(const std::string& path, FileStatus& status)
{
    return lookAtHandle(path, false, status);
}

int lookAtEntry(const std::string& path, FileStatus& status)
{
    return lookAtHandle(path, true, status);
}

int statusOf(int fd, FileStatus& status)
{
    return statusOfHandle(win32::handleOf(fd), status);
}

int makeFolder(const std::string& path)
{
    std::wstring wide;
    if (const int error = win32::wideOf(path, wide); error != 0) {
        return error;
    }
    return ::CreateDirectoryW(wide.c_str(), nullptr) ? 0 : lastError();
}

int removeFolder(const std::string& path)
{
    std::wstring wide;
    if (const int error = win32::wideOf(path, wide); error != 0) {
        return error;
    }
    return ::RemoveDirectoryW(wide.c_str()) ? 0 : lastError();
}

const int kStandardInput = 0;
const int kStandardOutput = 1;

int openExisting(const std::string& path, OpenFor use, Descriptor& descriptor)
{
    std::wstring wide;
    if (const int error = win32::wideOf(path, wide); error != 0) {
        return error;
    }
    // Windows keeps a read-only file from being opened for writing, by
    // anyone; a system that would let this process through anyway (wine,
    // run by root) is held to the same.
    if (use == OpenFor::ReadingAndWriting) {
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return ERROR_ACCESS_DENIED;
        }
    }
    const DWORD access = use == OpenFor::Reading ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    // Shared with other readers and writers, and for deletion and renaming,
    // as a POSIX open is: a program that saves by moving the old file aside
    // is not refused while this one reads it. Windows still refuses a
    // rename over a file while any handle is open on it, so the layer keeps
    // none open across a replacement: the ROM's lock lives on a lock file
    // (openLock). A folder opens as well, so that its status refuses it in
    // the layer's words.
    const HANDLE handle = ::CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return lastError();
    }
    const int fd = win32::descriptorOf(handle);
    if (fd < 0) {
        return ERROR_TOO_MANY_OPEN_FILES;
    }
    descriptor.adopt(fd);
    return 0;
}

int openLock(const std::string& path, Descriptor& descriptor, FileStatus& file, LockStep& failedAt)
{
    failedAt = LockStep::Open;
    Descriptor opened;
    if (const int error = openExisting(path, OpenFor::Reading, opened); error != 0) {
        return error;
    }
    failedAt = LockStep::Status;
    if (const int error = statusOf(opened.get(), file); error != 0) {
        return error;
    }
    if (file.kind != FileKind::Regular) {
        return 0;
    }
    // The lock file's name: the file's full path as the system spells it
    // (each name as it is stored, whatever case the caller gave), hashed
    // (FNV-1a, 64 bits).
    std::wstring full;
    if (const int error = win32::wideOf(win32::finalPath(win32::handleOf(opened.get())), full); error != 0 ||
                                                                                              full.empty()) {
        return error != 0 ? error : lastError();
    }
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const wchar_t unit : full) {
        hash = (hash ^ static_cast<std::uint16_t>(unit)) * 0x100000001B3ULL;
    }
    char name[48];
    std::snprintf(name, sizeof name, "brimvale-file-%016llx.lock", static_cast<unsigned long long>(hash));
    failedAt = LockStep::Open;
    int fd = -1;
    if (const int error = win32::openLockFile(name, fd); error != 0) {
        return error;
    }
    descriptor.adopt(fd);
    return 0;
}

Descriptor::~Descriptor()
{
    if (fd_ >= 0) {
        ::_close(fd_);
    }
}

int Descriptor::close()
{
    if (fd_ < 0) {
        return 0;
    }
    // The runtime closes the handle and keeps the system's error of a close
    // that failed; the descriptor is given up either way.
    const int fd = std::exchange(fd_, -1);
    _doserrno = 0;
    if (::_close(fd) == 0) {
        return 0;
    }
    const auto error = static_cast<int>(_doserrno);
    return error != 0 ? error : ERROR_INVALID_HANDLE;
}

int readFully(int fd, std::int64_t offset, std::span<std::uint8_t> bytes)
{
    const HANDLE handle = win32::handleOf(fd);
    std::size_t done = 0;
    while (done < bytes.size()) {
        OVERLAPPED place = at(offset + static_cast<std::int64_t>(done));
        DWORD moved = 0;
        if (!::ReadFile(handle, bytes.data() + done, stepOf(bytes.size() - done), &moved, &place)) {
            const int error = lastError();
            return error == ERROR_HANDLE_EOF ? -1 : error;
        }
        if (moved == 0) {
            return -1;
        }
        done += moved;
    }
    return 0;
}

int writeFully(int fd, std::int64_t offset, std::span<const std::uint8_t> bytes, std::size_t& done)
{
    const HANDLE handle = win32::handleOf(fd);
    done = 0;
    while (done < bytes.size()) {
        OVERLAPPED place = at(offset + static_cast<std::int64_t>(done));
        DWORD moved = 0;
        if (!::WriteFile(handle, bytes.data() + done, stepOf(bytes.size() - done), &moved, &place)) {
            return lastError();
        }
        if (moved == 0) {
            return -1;
        }
        done += moved;
    }
    return 0;
}

int writeStream(int fd, std::span<const std::uint8_t> bytes)
{
    const HANDLE handle = win32::handleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) {
        return ERROR_INVALID_HANDLE;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD moved = 0;
        if (!::WriteFile(handle, bytes.data() + done, stepOf(bytes.size() - done), &moved, nullptr)) {
            return lastError();
        }
        if (moved == 0) {
            return -1;
        }
        done += moved;
    }
    return 0;
}

std::int64_t readSome(int fd, std::span<std::uint8_t> bytes)
{
    const HANDLE handle = win32::handleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) {
        return -ERROR_INVALID_HANDLE;
    }
    DWORD got = 0;
    if (!::ReadFile(handle, bytes.data(), stepOf(bytes.size()), &got, nullptr)) {
        const int error = lastError();
        // A pipe whose writer closed it has ended.
        return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : -static_cast<std::int64_t>(error);
    }
    return got;
}

int flush(int fd)
{
    return ::FlushFileBuffers(win32::handleOf(fd)) ? 0 : lastError();
}

int lockBefore(int fd, LockKind kind, std::chrono::steady_clock::time_point deadline)
{
    constexpr std::chrono::milliseconds kPoll{10};
    // A byte-range lock on Windows bars other handles from the bytes it
    // covers, even this process's own: it covers one byte far past any end
    // of file, so that it keeps out other locks and never a read or write.
    constexpr std::int64_t kLockPlace = std::int64_t{1} << 62;
    const HANDLE handle = win32::handleOf(fd);
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (kind == LockKind::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    while (true) {
        OVERLAPPED place = at(kLockPlace);
        if (::LockFileEx(handle, flags, 0, 1, 0, &place)) {
            return 0;
        }
        const int error = lastError();
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
            return error;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return kLockWaitedOut;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

}  // namespace files
