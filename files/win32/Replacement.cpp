#include "files/WholeFile.h"

#include "core/WholeNumber.h"
#include "files/FileIo.h"
#include "files/win32/Win32.h"

#include <aclapi.h>
#include <algorithm>
#include <atomic>
#include <string_view>
#include <utility>
#include <windows.h>

// The durable replacement on Windows: the new bytes go to a file beside the
// target, every write checked, FlushFileBuffers, then MoveFileExW with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH puts it in the target's
// place in one step that returns once the move is on the device. ReplaceFileW
// is not used: it moves the old file aside and the new one in as separate
// steps, and some of its failures leave neither at the name. What it would
// keep of the old file, this keeps by hand: the attributes, the creation
// time and the access control list. A folder has no flush of its own here:
// the write-through move stands for it.
namespace files {

namespace {

constexpr int kTemporaryNameTries = 100;

int lastError()
{
    return static_cast<int>(::GetLastError());
}

bool notFound(int error)
{
    return openFailure(error) == OpenFailure::NotFound;
}

std::size_t lastSeparator(const std::string& path)
{
    return path.find_last_of("/\\");
}

std::string folderOf(const std::string& path)
{
    const std::size_t separator = lastSeparator(path);
    if (separator == std::string::npos) {
        // "C:name" lies in the drive's current folder.
        return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string(".");
    }
    // "C:\name" and "\name" lie in a root, which keeps its separator.
    const bool root = separator == 0 || (separator == 2 && path[1] == ':');
    return path.substr(0, root ? separator + 1 : separator);
}

std::string nameOf(const std::string& path)
{
    const std::size_t separator = lastSeparator(path);
    if (separator != std::string::npos) {
        return path.substr(separator + 1);
    }
    return path.size() >= 2 && path[1] == ':' ? path.substr(2) : path;
}

std::string inFolder(const std::string& folder, const std::string& name)
{
    const bool ends = !folder.empty() && (folder.back() == '/' || folder.back() == '\\' || folder.back() == ':');
    return ends ? folder + name : folder + "\\" + name;
}

// Where the link at path leads, its target followed to the end: 0, or the
// error of the open that follows it.
int linkLeadsTo(const std::string& path, std::string& target)
{
    std::wstring wide;
    if (const int error = win32::wideOf(path, wide); error != 0) {
        return error;
    }
    const HANDLE handle = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return lastError();
    }
    target = win32::finalPath(handle);
    const int error = target.empty() ? lastError() : 0;
    ::CloseHandle(handle);
    return error;
}

// A link (any reparse point) refused as the path of a replacement: where it
// leads, and whether it leads nowhere.
FileResult linkRefused(FileResult result)
{
    std::string target;
    const int error = linkLeadsTo(result.path, target);
    result.linkTarget = target;
    result.linkDangling = notFound(error);
    result.fault = FileFault::IsLink;
    return result;
}

// As on every system: with AtLink::WriteTarget a link stands for the file it
// leads to, and a link to nothing is replaced itself; with AtLink::Refuse a
// link is refused. A path that cannot be looked at is CheckFailed.
FileResult replacementTarget(FileResult result, AtLink atLink, std::string& target)
{
    target = result.path;
    FileStatus status;
    if (const int error = lookAtEntry(result.path, status); error != 0) {
        return notFound(error) ? result : withFault(std::move(result), FileFault::CheckFailed, error);
    }
    if (status.kind != FileKind::Link) {
        return result;
    }
    if (atLink == AtLink::Refuse) {
        return linkRefused(std::move(result));
    }
    std::string resolved;
    if (const int error = linkLeadsTo(result.path, resolved); error != 0) {
        return notFound(error) ? result : withFault(std::move(result), FileFault::CheckFailed, error);
    }
    target = resolved;
    return result;
}

// What the new file keeps of the old one.
struct OldFile {
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    FILETIME created{};
    PSECURITY_DESCRIPTOR security = nullptr;  // with the old file's access list, LocalFree'd
    PACL access = nullptr;                    // inside security
    bool accessProtected = false;             // the list takes nothing from the folder's

    OldFile() = default;
    OldFile(const OldFile&) = delete;
    OldFile& operator=(const OldFile&) = delete;
    ~OldFile()
    {
        if (security != nullptr) {
            ::LocalFree(security);
        }
    }
};

// The old file's attributes, creation time and access list: 0 or the error.
int readOldFile(const std::wstring& target, OldFile& old)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &data)) {
        return lastError();
    }
    old.attributes = data.dwFileAttributes;
    old.created = data.ftCreationTime;
    const DWORD error = ::GetNamedSecurityInfoW(target.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                                nullptr, &old.access, nullptr, &old.security);
    if (error != ERROR_SUCCESS) {
        return static_cast<int>(error);
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (::GetSecurityDescriptorControl(old.security, &control, &revision)) {
        old.accessProtected = (control & SE_DACL_PROTECTED) != 0;
    }
    return 0;
}

// The old file's access list on the new one: 0 or the error. A list that
// inherits from the folder stays one that inherits, so the new file's own
// entries are the old one's and the folder's are added as before.
int keepAccess(HANDLE handle, const OldFile& old)
{
    if (old.access == nullptr) {
        return 0;
    }
    const SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION | (old.accessProtected ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                                        : UNPROTECTED_DACL_SECURITY_INFORMATION);
    return static_cast<int>(::SetSecurityInfo(handle, SE_FILE_OBJECT, what, nullptr, nullptr, old.access, nullptr));
}

// The attributes a new file takes from the old one: not read-only (that
// one is refused before), nor what only the system sets.
DWORD keptAttributes(DWORD attributes)
{
    constexpr DWORD kKept =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD kept = attributes & kKept;
    return kept == 0 ? FILE_ATTRIBUTE_NORMAL : kept;
}

// A new, empty file beside target that no other process has opened, its
// name ".NAME.tmp-PID-N" as on every system, so that a later run can tell
// whose it is. 0 or the error; fd is its descriptor.
int createTemporary(const std::string& target, DWORD attributes, std::string& temporary, int& fd)
{
    static std::atomic<unsigned> counter{0};
    const std::string folder = folderOf(target);
    const std::string name = nameOf(target);
    int error = 0;
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        temporary = inFolder(folder, "." + name + ".tmp-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                         std::to_string(counter.fetch_add(1)));
        std::wstring wide;
        if ((error = win32::wideOf(temporary, wide)) != 0) {
            return error;
        }
        const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE | WRITE_DAC,
                                            FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW, attributes,
                                            nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            fd = win32::descriptorOf(handle);
            if (fd < 0) {
                ::DeleteFileW(wide.c_str());
                return ERROR_TOO_MANY_OPEN_FILES;
            }
            return 0;
        }
        error = lastError();
        if (!alreadyExists(error)) {
            return error;
        }
    }
    return error;
}

// The names in folder that may be temporary files of a replacement: those
// that start with a dot and hold ".tmp-".
std::vector<std::string> temporaryCandidates(const std::string& folder)
{
    std::vector<std::string> names;
    std::wstring pattern;
    if (win32::wideOf(inFolder(folder, "*"), pattern) != 0) {
        return names;
    }
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::string name = win32::textOfWide(found.cFileName);
        if (name.starts_with('.') && name.find(".tmp-") != std::string::npos) {
            names.push_back(name);
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

// Whether the process numbered process has ended (or never was).
bool processGone(DWORD process)
{
    const HANDLE handle = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (handle == nullptr) {
        return ::GetLastError() == ERROR_INVALID_PARAMETER;
    }
    DWORD code = 0;
    const bool ended = ::GetExitCodeProcess(handle, &code) && code != STILL_ACTIVE;
    ::CloseHandle(handle);
    return ended;
}

// As on every system: the temporary files among candidates that runs killed
// half-way left beside target, of processes that are gone, are removed.
void removeStaleTemporaries(const std::string& target, const std::vector<std::string>& candidates)
{
    const std::string folder = folderOf(target);
    // Built in steps: GCC 12 takes "." + a temporary string for an
    // overlapping copy (-Wrestrict).
    std::string prefix = ".";
    prefix += nameOf(target);
    prefix += ".tmp-";
    for (const std::string& name : candidates) {
        if (!name.starts_with(prefix)) {
            continue;
        }
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        const std::size_t dash = rest.find('-');
        const std::optional<std::uint64_t> number = modCore::digitsValue(rest.substr(0, dash), 10);
        if (!number || *number > MAXDWORD || dash == std::string_view::npos) {
            continue;
        }
        const auto process = static_cast<DWORD>(*number);
        std::wstring wide;
        if (process != 0 && processGone(process) && win32::wideOf(inFolder(folder, name), wide) == 0) {
            ::DeleteFileW(wide.c_str());
        }
    }
}

using Candidates = std::function<const std::vector<std::string>&(const std::string& folder)>;

FileResult replaceUnflushed(const std::string& path, std::span<const std::uint8_t> bytes, AtLink atLink,
                                 const Candidates& candidates)
{
    FileResult start;
    start.path = path;
    std::string target;
    FileResult result = replacementTarget(std::move(start), atLink, target);
    if (!result) {
        return result;
    }
    std::wstring wideTarget;
    if (const int error = win32::wideOf(target, wideTarget); error != 0) {
        return withFault(std::move(result), FileFault::CheckFailed, error);
    }

    OldFile old;
    FileStatus status;
    if (const int error = lookAt(target, status); error == 0) {
        result.targetExisted = true;
        if (status.kind != FileKind::Regular) {
            return withFault(std::move(result), FileFault::NotRegularFile);
        }
        if (const int failure = readOldFile(wideTarget, old); failure != 0) {
            return withFault(std::move(result), FileFault::CheckFailed, failure);
        }
        // A file its owner made read-only is kept, though its folder would
        // let a new one take its name.
        if ((old.attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            return withFault(std::move(result), FileFault::AccessDenied, ERROR_ACCESS_DENIED);
        }
    } else if (!notFound(error)) {
        return withFault(std::move(result), FileFault::CheckFailed, error);
    }

    removeStaleTemporaries(target, candidates(folderOf(target)));
    std::string temporary;
    int fd = -1;
    if (const int error = createTemporary(target, keptAttributes(old.attributes), temporary, fd); error != 0) {
        result.folderMissing = error == ERROR_PATH_NOT_FOUND;
        return withFault(std::move(result), FileFault::CreateFailed, error);
    }
    Descriptor descriptor(fd);
    std::wstring wideTemporary;
    (void)win32::wideOf(temporary, wideTemporary);
    const auto failed = [&](FileFault kind, int failure) {
        descriptor.close();
        if (!::DeleteFileW(wideTemporary.c_str())) {
            result.temporaryLeft = temporary;
            result.temporaryError = errorText(lastError());
        }
        return withFault(std::move(result), kind, failure);
    };

    // A private file must not come back readable by others.
    if (result.targetExisted) {
        if (const int failure = keepAccess(win32::handleOf(fd), old); failure != 0) {
            return failed(FileFault::ModeFailed, failure);
        }
        ::SetFileTime(win32::handleOf(fd), &old.created, nullptr, nullptr);
    }

    std::size_t written = 0;
    if (const int failure = writeFully(fd, 0, bytes, written); failure != 0) {
        return failed(FileFault::WriteFailed, failure);
    }
    if (const int failure = flush(fd); failure != 0) {
        return failed(FileFault::FlushFailed, failure);
    }
    if (const int failure = descriptor.close(); failure != 0) {
        return failed(FileFault::CloseFailed, failure);
    }
    if (!::MoveFileExW(wideTemporary.c_str(), wideTarget.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return failed(FileFault::RenameFailed, lastError());
    }
    return result;
}

}  // namespace

FileResult refuseLink(const std::string& path)
{
    FileResult result;
    result.path = path;
    std::string target;
    return replacementTarget(std::move(result), AtLink::Refuse, target);
}

FileResult replaceFile(const std::string& path, std::span<const std::uint8_t> bytes, AtLink atLink)
{
    std::vector<std::string> listed;
    const auto candidates = [&listed](const std::string& in) -> const std::vector<std::string>& {
        listed = temporaryCandidates(in);
        return listed;
    };
    return replaceUnflushed(path, bytes, atLink, candidates);
}

FileResult ReplacementJob::replace(const std::string& path, std::span<const std::uint8_t> bytes, AtLink atLink)
{
    const auto candidates = [this](const std::string& in) -> const std::vector<std::string>& {
        const auto known = candidates_.find(in);
        return known != candidates_.end() ? known->second : candidates_.emplace(in, temporaryCandidates(in)).first->second;
    };
    return replaceUnflushed(path, bytes, atLink, candidates);
}

FileResult flushFolder(const std::string& folder)
{
    FileResult result;
    result.path = folder;
    // Nothing to flush: each move went to the device as it was made. A
    // folder that is not there is told as the flush of one would tell it.
    FileStatus status;
    if (const int error = lookAt(folder, status); error != 0) {
        return withFault(std::move(result), FileFault::FolderOpenFailed, error);
    }
    if (status.kind != FileKind::Folder) {
        return withFault(std::move(result), FileFault::FolderOpenFailed, ERROR_DIRECTORY);
    }
    return result;
}

}  // namespace files
