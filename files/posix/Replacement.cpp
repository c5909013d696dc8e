#include "files/WholeFile.h"

#include "core/WholeNumber.h"
#include "files/FileIo.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// The durable replacement on POSIX systems: the new bytes go to a file beside
// the target, every write checked, fsync, then rename(2) puts it in the
// target's place, and the folder is flushed so that the new name is on the
// device too. The new file keeps the old one's permission bits, and its owner
// and group where this process may give them.
namespace files {

namespace {

constexpr int kTemporaryNameTries = 100;

// Why a link is refused as the path of a replacement: what it says, and
// whether it names nothing. An unreadable link is refused all the same.
FileResult linkRefused(FileResult result)
{
    char said[PATH_MAX];
    const ssize_t length = ::readlink(result.path.c_str(), said, sizeof said);
    if (length > 0) {
        result.linkTarget.assign(said, static_cast<std::size_t>(length));
    }
    struct stat named {};
    result.linkDangling = ::stat(result.path.c_str(), &named) != 0 && errno == ENOENT;
    result.fault = FileFault::IsLink;
    return result;
}

// The file a replacement lands in, into target: with AtLink::WriteTarget a
// link stands for the file it names, so that the link stays a link, and a
// link to nothing is replaced itself; with AtLink::Refuse a link is refused.
// A path that cannot be looked at is CheckFailed.
FileResult replacementTarget(FileResult result, AtLink atLink, std::string& target)
{
    target = result.path;
    struct stat status {};
    if (::lstat(result.path.c_str(), &status) != 0) {
        const int error = errno;
        return error == ENOENT ? result : withFault(std::move(result), FileFault::CheckFailed, error);
    }
    if (!S_ISLNK(status.st_mode)) {
        return result;
    }
    if (atLink == AtLink::Refuse) {
        return linkRefused(std::move(result));
    }
    char resolved[PATH_MAX];
    if (::realpath(result.path.c_str(), resolved) == nullptr) {
        const int error = errno;
        return error == ENOENT ? result : withFault(std::move(result), FileFault::CheckFailed, error);
    }
    target = resolved;
    return result;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new, empty file beside target that no other process has opened; its
// name starts with a dot so that folder listings pass over it meanwhile.
int createTemporary(const std::string& target, std::string& temporary, int& error)
{
    static std::atomic<unsigned> counter{0};
    const std::string folder = folderOf(target);
    const std::size_t slash = target.find_last_of('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        temporary = folder + "/." + name + ".tmp-" + std::to_string(::getpid()) + "-" +
                    std::to_string(counter.fetch_add(1));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            return fd;
        }
        error = errno;
        if (error != EEXIST) {
            return -1;
        }
    }
    return -1;
}

// The names in folder that may be temporary files of a replacement: those
// that start with a dot and hold ".tmp-".
std::vector<std::string> temporaryCandidates(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name.starts_with('.') && name.find(".tmp-") != std::string_view::npos) {
            names.emplace_back(name);
        }
    }
    ::closedir(listing);
    return names;
}

// The temporary files among candidates, names in target's folder, that runs
// killed half-way left beside target: the number after "tmp-" names the
// process that made each, and only those of processes that are gone are
// removed, so that a write in progress keeps its file.
void removeStaleTemporaries(const std::string& target, const std::vector<std::string>& candidates)
{
    const std::string folder = folderOf(target);
    const std::size_t slash = target.find_last_of('/');
    const std::string prefix = "." + (slash == std::string::npos ? target : target.substr(slash + 1)) + ".tmp-";
    for (const std::string& name : candidates) {
        if (!name.starts_with(prefix)) {
            continue;
        }
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        const std::size_t dash = rest.find('-');
        const std::optional<std::uint64_t> number = modCore::digitsValue(rest.substr(0, dash), 10);
        if (!number || *number > static_cast<std::uint64_t>(INT_MAX) || dash == std::string_view::npos) {
            continue;
        }
        const auto process = static_cast<pid_t>(*number);
        if (process > 0 && ::kill(process, 0) != 0 && errno == ESRCH) {
            ::unlink((folder + "/" + name).c_str());
        }
    }
}

// The old file's owner and group for the new one: true when it has them. The
// owner can only be given by a privileged process, and the group only to a
// group the process is in; where the system says no, the new file keeps the
// process's own, as any editor's saved file would.
bool giveOwnership(int fd, const struct stat& old)
{
    return ::fchown(fd, old.st_uid, old.st_gid) == 0 || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
}

// 0 or errno. After giveOwnership, since a change of owner clears the
// set-user and set-group bits.
int keepMode(int fd, const struct stat& old)
{
    return ::fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

// The folder's entries flushed, or the fault of the call that failed: its
// open, its flush or its close. A file system that cannot flush a folder
// says EINVAL; there is nothing more to do there.
FileResult folderFlushed(FileResult result, const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return withFault(std::move(result), FileFault::FolderOpenFailed, error);
    }
    Descriptor descriptor(fd);
    if (const int error = flush(fd); error != 0 && error != EINVAL) {
        descriptor.close();
        return withFault(std::move(result), FileFault::FolderFlushFailed, error);
    }
    if (const int error = descriptor.close(); error != 0) {
        return withFault(std::move(result), FileFault::FolderCloseFailed, error);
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
namespace {

// A replacement up to its rename: candidates gives the names in the target's
// folder that may be temporary files of earlier runs.
using Candidates = std::function<const std::vector<std::string>&(const std::string& folder)>;
FileResult replaceUnflushed(const std::string& path, std::span<const std::uint8_t> bytes, AtLink atLink,
                                 const Candidates& candidates, std::string& folder)
{
    FileResult start;
    start.path = path;
    std::string target;
    FileResult result = replacementTarget(std::move(start), atLink, target);
    if (!result) {
        return result;
    }

    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        result.targetExisted = true;
        if (!S_ISREG(old.st_mode)) {
            return withFault(std::move(result), FileFault::NotRegularFile);
        }
        // A file its owner made read-only is kept, though its folder would
        // let a new one take its name.
        if (::access(target.c_str(), W_OK) != 0) {
            const int error = errno;
            return withFault(std::move(result), FileFault::AccessDenied, error);
        }
    } else if (errno != ENOENT) {
        const int error = errno;
        return withFault(std::move(result), FileFault::CheckFailed, error);
    }

    folder = folderOf(target);
    removeStaleTemporaries(target, candidates(folder));
    std::string temporary;
    int error = 0;
    const int fd = createTemporary(target, temporary, error);
    if (fd < 0) {
        result.folderMissing = error == ENOENT;
        return withFault(std::move(result), FileFault::CreateFailed, error);
    }
    Descriptor descriptor(fd);
    const auto failed = [&](FileFault kind, int failure) {
        descriptor.close();
        if (::unlink(temporary.c_str()) != 0) {
            result.temporaryLeft = temporary;
            result.temporaryError = errorText(errno);
        }
        return withFault(std::move(result), kind, failure);
    };

    // A private file must not come back readable by others.
    if (result.targetExisted) {
        giveOwnership(fd, old);
        if (const int failure = keepMode(fd, old); failure != 0) {
            return failed(FileFault::ModeFailed, failure);
        }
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
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        return failed(FileFault::RenameFailed, errno);
    }
    return result;
}

}  // namespace

FileResult replaceFile(const std::string& path, std::span<const std::uint8_t> bytes, AtLink atLink)
{
    std::vector<std::string> listed;
    std::string folder;
    const auto candidates = [&listed](const std::string& in) -> const std::vector<std::string>& {
        listed = temporaryCandidates(in);
        return listed;
    };
    FileResult result = replaceUnflushed(path, bytes, atLink, candidates, folder);
    if (!result) {
        return result;
    }
    return folderFlushed(std::move(result), folder);
}

FileResult ReplacementJob::replace(const std::string& path, std::span<const std::uint8_t> bytes, AtLink atLink)
{
    std::string folder;
    const auto candidates = [this](const std::string& in) -> const std::vector<std::string>& {
        const auto known = candidates_.find(in);
        return known != candidates_.end() ? known->second : candidates_.emplace(in, temporaryCandidates(in)).first->second;
    };
    return replaceUnflushed(path, bytes, atLink, candidates, folder);
}

FileResult flushFolder(const std::string& folder)
{
    FileResult result;
    result.path = folder;
    return folderFlushed(std::move(result), folder);
}
}  // namespace files
