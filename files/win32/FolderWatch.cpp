// The folder watch of Windows: ReadDirectoryChangesW on the folder, read
// overlapped, and a console control handler for Ctrl-C and Ctrl-Break,
// waited for together. Windows tells no watch of its folder's own move, so
// the wait also looks every half second whether the name still leads to the
// folder watched.

#include "files/FolderWatch.h"

#include "core/Quoted.h"
#include "files/FileIo.h"
#include "files/win32/Win32.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace files {

namespace {

using Clock = std::chrono::steady_clock;

// Every way a paint program's save reaches a name: made, renamed in or out,
// removed (names), written in place (last write, size).
constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;

// How often a wait looks whether the folder is still there.
constexpr std::chrono::milliseconds kFolderLook{500};

// Set by the console's control handler, which runs on a thread of its own;
// the one watch of the program waits for it.
HANDLE stopRequested = nullptr;

BOOL WINAPI onControl(DWORD kind)
{
    if (kind == CTRL_C_EVENT || kind == CTRL_BREAK_EVENT) {
        ::SetEvent(stopRequested);
        return TRUE;
    }
    return FALSE;
}

class Win32FolderWatch final : public FolderWatch {
public:
    Win32FolderWatch(std::string path, HANDLE folder, HANDLE completed, const FileStatus& identity)
        : path_(std::move(path)), name_(modCore::quoted(path_)), folder_(folder), identity_(identity),
          buffer_(64 * 1024 / sizeof(DWORD))
    {
        overlapped_.hEvent = completed;
    }

    ~Win32FolderWatch() override
    {
        if (reading_) {
            ::CancelIoEx(folder_, &overlapped_);
            DWORD bytes = 0;
            ::GetOverlappedResult(folder_, &overlapped_, &bytes, TRUE);
        }
        ::CloseHandle(folder_);
        ::CloseHandle(overlapped_.hEvent);
        ::SetConsoleCtrlHandler(onControl, FALSE);
        ::CloseHandle(stopRequested);
        stopRequested = nullptr;
    }

    // The first read of changes; 0 or the error.
    int startReading()
    {
        ::ResetEvent(overlapped_.hEvent);
        reading_ = ::ReadDirectoryChangesW(folder_, buffer_.data(), static_cast<DWORD>(buffer_.size() * sizeof(DWORD)),
                                           FALSE, kChanges, nullptr, &overlapped_, nullptr) != 0;
        return reading_ ? 0 : static_cast<int>(::GetLastError());
    }

    FolderWait waitForChange(std::span<const std::string> names, std::chrono::milliseconds settle) override
    {
        std::optional<Clock::time_point> quietAt;
        while (true) {
            if (gone()) {
                return {FolderChange::Gone, name_ + " was removed or moved away."};
            }
            auto timeout = kFolderLook;
            if (quietAt) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*quietAt - Clock::now());
                if (left.count() <= 0) {
                    return {FolderChange::Changed, {}};
                }
                timeout = std::min(timeout, left);
            }
            const HANDLE events[2] = {stopRequested, overlapped_.hEvent};
            const DWORD which = ::WaitForMultipleObjects(2, events, FALSE, static_cast<DWORD>(timeout.count()));
            if (which == WAIT_OBJECT_0) {
                ::ResetEvent(stopRequested);
                return {FolderChange::Stopped, {}};
            }
            if (which == WAIT_TIMEOUT) {
                continue;
            }
            if (which != WAIT_OBJECT_0 + 1) {
                return failed("its changes could not be waited for", static_cast<int>(::GetLastError()));
            }
            reading_ = false;
            DWORD bytes = 0;
            if (::GetOverlappedResult(folder_, &overlapped_, &bytes, FALSE) == 0) {
                const int error = static_cast<int>(::GetLastError());
                if (gone()) {
                    continue;
                }
                return failed("its changes could not be read", error);
            }
            // No bytes: more changed than the buffer holds, and the names are lost.
            if (bytes == 0 || namesChanged(names)) {
                quietAt = Clock::now() + settle;
            }
            if (const int error = startReading(); error != 0) {
                if (gone()) {
                    continue;
                }
                return failed("its changes could not be read", error);
            }
        }
    }

private:
    FolderWait failed(const std::string& what, int error) const
    {
        return {FolderChange::Failed, name_ + " is watched no more: " + what + ": " + errorText(error) + "."};
    }

    // Whether the name no longer leads to the folder watched: removed (or
    // waiting to be, while this watch holds it open), moved, or replaced.
    bool gone() const
    {
        FileStatus now;
        return lookAt(path_, now) != 0 || !sameFile(now, identity_);
    }

    bool namesChanged(std::span<const std::string> names) const
    {
        const char* at = reinterpret_cast<const char*>(buffer_.data());
        while (true) {
            FILE_NOTIFY_INFORMATION entry{};
            std::memcpy(&entry, at, offsetof(FILE_NOTIFY_INFORMATION, FileName));
            std::wstring wide(entry.FileNameLength / sizeof(wchar_t), L'\0');
            std::memcpy(wide.data(), at + offsetof(FILE_NOTIFY_INFORMATION, FileName), entry.FileNameLength);
            if (std::find(names.begin(), names.end(), win32::textOfWide(wide)) != names.end()) {
                return true;
            }
            if (entry.NextEntryOffset == 0) {
                return false;
            }
            at += entry.NextEntryOffset;
        }
    }

    std::string path_;
    std::string name_;
    HANDLE folder_;
    FileStatus identity_;
    std::vector<DWORD> buffer_;
    OVERLAPPED overlapped_{};
    bool reading_ = false;
};

}  // namespace

std::unique_ptr<FolderWatch> watchFolder(const std::string& folder, std::string& problem)
{
    const std::string name = modCore::quoted(folder);
    FileStatus identity;
    if (const int error = lookAt(folder, identity); error != 0) {
        problem = openFailure(error) == OpenFailure::NotFound ? name + " does not exist."
                                                              : name + " cannot be watched: " + errorText(error) + ".";
        return nullptr;
    }
    if (identity.kind != FileKind::Folder) {
        problem = name + " is not a folder.";
        return nullptr;
    }
    std::wstring wide;
    if (const int error = win32::wideOf(folder, wide); error != 0) {
        problem = name + " cannot be watched: " + errorText(error) + ".";
        return nullptr;
    }
    const HANDLE handle =
        ::CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        problem = name + " cannot be watched: " + errorText(static_cast<int>(::GetLastError())) + ".";
        return nullptr;
    }
    const HANDLE completed = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    stopRequested = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (completed == nullptr || stopRequested == nullptr || ::SetConsoleCtrlHandler(onControl, TRUE) == 0) {
        problem = name + " cannot be watched: " + errorText(static_cast<int>(::GetLastError())) + ".";
        ::CloseHandle(handle);
        if (completed != nullptr) ::CloseHandle(completed);
        if (stopRequested != nullptr) ::CloseHandle(stopRequested);
        stopRequested = nullptr;
        return nullptr;
    }
    auto watch = std::make_unique<Win32FolderWatch>(folder, handle, completed, identity);
    if (const int error = watch->startReading(); error != 0) {
        problem = name + " cannot be watched: " + errorText(error) + ".";
        return nullptr;
    }
    return watch;
}

}  // namespace files
