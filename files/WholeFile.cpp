#include "files/WholeFile.h"

#include "core/Quoted.h"
#include "files/FileIo.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string_view>
#include <utility>

namespace files {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr int kTemporaryNameTries = 100;

WholeFileResult fault(WholeFileResult result, WholeFileFault kind, int error = 0)
{
    result.fault = kind;
    if (error > 0) {
        result.systemError = errorText(error);
    }
    return result;
}

WholeFileFault openFault(int error)
{
    switch (openFailure(error)) {
    case OpenFailure::NotFound:
        return WholeFileFault::NotFound;
    case OpenFailure::AccessDenied:
        return WholeFileFault::AccessDenied;
    case OpenFailure::NotRegularFile:
        return WholeFileFault::NotRegularFile;
    case OpenFailure::Other:
        break;
    }
    return WholeFileFault::OpenFailed;
}

// Why a link is refused as the path of a replacement: what it says, and
// whether it names nothing. An unreadable link is refused all the same.
WholeFileResult linkRefused(WholeFileResult result)
{
    char said[PATH_MAX];
    const ssize_t length = ::readlink(result.path.c_str(), said, sizeof said);
    if (length > 0) {
        result.linkTarget.assign(said, static_cast<std::size_t>(length));
    }
    struct stat named {};
    result.linkDangling = ::stat(result.path.c_str(), &named) != 0 && errno == ENOENT;
    result.fault = WholeFileFault::IsLink;
    return result;
}

// The file a replacement lands in, into target: with AtLink::WriteTarget a
// link stands for the file it names, so that the link stays a link, and a
// link to nothing is replaced itself; with AtLink::Refuse a link is refused.
// A path that cannot be looked at is CheckFailed.
WholeFileResult replacementTarget(WholeFileResult result, AtLink atLink, std::string& target)
{
    target = result.path;
    struct stat status {};
    if (::lstat(result.path.c_str(), &status) != 0) {
        const int error = errno;
        return error == ENOENT ? result : fault(std::move(result), WholeFileFault::CheckFailed, error);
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
        return error == ENOENT ? result : fault(std::move(result), WholeFileFault::CheckFailed, error);
    }
    target = resolved;
    return result;
}

// What a path names, for a refusal: "... is a FIFO, not a file".
std::string kindOf(mode_t mode)
{
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "not a regular file";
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
        const std::string_view pid = rest.substr(0, dash);
        const bool digits = !pid.empty() && pid.size() < 10 &&
                            std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || dash == std::string_view::npos) {
            continue;
        }
        const auto process = static_cast<pid_t>(std::stol(std::string(pid)));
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
WholeFileResult folderFlushed(WholeFileResult result, const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return fault(std::move(result), WholeFileFault::FolderOpenFailed, error);
    }
    Descriptor descriptor(fd);
    if (const int error = flush(fd); error != 0 && error != EINVAL) {
        descriptor.close();
        return fault(std::move(result), WholeFileFault::FolderFlushFailed, error);
    }
    if (const int error = descriptor.close(); error != 0) {
        return fault(std::move(result), WholeFileFault::FolderCloseFailed, error);
    }
    return result;
}

}  // namespace

std::string describe(const WholeFileResult& result)
{
    const std::string file = result.stream ? result.path : modCore::quoted(result.path);
    const auto reason = [&result](const char* whenSilent) {
        return result.systemError.empty() ? std::string(whenSilent) : result.systemError;
    };
    std::string kept;
    if (!result.temporaryLeft.empty()) {
        kept = (result.targetExisted ? " " + file + " was left as it was" : std::string(" No file took its name")) +
               ", but the new file beside it, " + modCore::quoted(result.temporaryLeft) +
               ", could not be removed again (" + result.temporaryError + ") and is still there.";
    } else if (!result.stream) {
        kept = result.targetExisted ? " " + file + " was left as it was." : " No file was made.";
    }

    switch (result.fault) {
    case WholeFileFault::None:
        return {};
    case WholeFileFault::NotFound:
        return file + " cannot be read: it does not exist.";
    case WholeFileFault::NotRegularFile:
        if (!result.kind.empty()) {
            return file + " is " + result.kind + ", not a file: nothing was read.";
        }
        return file + " is not a regular file, so it is not replaced; it was left as it is.";
    case WholeFileFault::AccessDenied:
        if (result.targetExisted) {
            return file + " may not be written (" + reason("access denied") + "), so it is not replaced; it was " +
                   "left as it is.";
        }
        return file + " cannot be opened: " + reason("access denied") + ".";
    case WholeFileFault::OpenFailed:
        return file + " cannot be opened: " + reason("unknown error") + ".";
    case WholeFileFault::StatusFailed:
        return file + " was opened, but what it is could not be learnt (" + reason("unknown error") +
               "): nothing was read.";
    case WholeFileFault::ReadFailed:
        return file + " could not be read: " + reason("unknown error") + ".";
    case WholeFileFault::ReadCloseFailed:
        return file + " could not be read: it could not be closed after the read (" + reason("unknown error") +
               "), so what was read is not used.";
    case WholeFileFault::TooLarge:
        return file + " holds more than " + std::to_string(result.limit) + " bytes, the most that is read.";
    case WholeFileFault::IsLink: {
        std::string named;
        if (!result.linkTarget.empty()) {
            named = " (to " + modCore::quoted(result.linkTarget) + (result.linkDangling ? ", which does not exist)" : ")");
        }
        return file + " is a symbolic link" + named + "; nothing is written through a link, so the link" +
               (result.linkDangling ? " was left as it was and no file was made."
                                    : " and what it names were left as they were.") +
               " Name a regular file or a new one.";
    }
    case WholeFileFault::CheckFailed:
        return file + " cannot be written: what stands at that name could not be looked at (" +
               reason("unknown error") + "). Nothing was made or changed.";
    case WholeFileFault::CreateFailed:
        if (result.folderMissing) {
            return file + " cannot be written: its folder does not exist." + kept;
        }
        return file + " cannot be written: no new file can be made in its folder (" + reason("unknown error") +
               ")." + kept;
    case WholeFileFault::ModeFailed:
        return file + " could not be written: the new file could not take the old one's permissions (" +
               reason("unknown error") + ")." + kept;
    case WholeFileFault::WriteFailed:
        return file + " could not be written: " + reason("no more bytes were accepted") + "." + kept;
    case WholeFileFault::FlushFailed:
        return file + " could not be written: the new bytes could not be flushed to the storage device (" +
               reason("unknown error") + ")." + kept;
    case WholeFileFault::CloseFailed:
        return file + " could not be written: the new file could not be closed (" + reason("unknown error") + ")." +
               kept;
    case WholeFileFault::RenameFailed:
        return file + " could not be written: the new file could not take its name (" + reason("unknown error") +
               ")." + kept;
    case WholeFileFault::FolderOpenFailed:
    case WholeFileFault::FolderFlushFailed:
    case WholeFileFault::FolderCloseFailed:
        return file + " was written, but its folder " + folderFlushClause(result) +
               (folderEntriesMayBeLost(result) ? ", so after a crash the folder may not show the new file." : ".");
    }
    return file + " met an unknown fault.";
}

std::string folderFlushClause(const WholeFileResult& result)
{
    const std::string reason = " (" + (result.systemError.empty() ? std::string("unknown error") : result.systemError) + ")";
    switch (result.fault) {
    case WholeFileFault::FolderOpenFailed:
        return "could not be opened to be flushed to the storage device" + reason;
    case WholeFileFault::FolderFlushFailed:
        return "could not be flushed to the storage device" + reason;
    case WholeFileFault::FolderCloseFailed:
        return "could not be closed after its flush to the storage device" + reason;
    default:
        return {};
    }
}

bool folderEntriesMayBeLost(const WholeFileResult& result)
{
    return result.fault == WholeFileFault::FolderOpenFailed || result.fault == WholeFileFault::FolderFlushFailed;
}

bool newFileInPlace(const WholeFileResult& result)
{
    return result.fault == WholeFileFault::FolderOpenFailed || result.fault == WholeFileFault::FolderFlushFailed ||
           result.fault == WholeFileFault::FolderCloseFailed;
}

WholeFileResult refuseLink(const std::string& path)
{
    WholeFileResult result;
    result.path = path;
    std::string target;
    return replacementTarget(std::move(result), AtLink::Refuse, target);
}

namespace {

// A replacement up to its rename: candidates gives the names in the target's
// folder that may be temporary files of earlier runs.
using Candidates = std::function<const std::vector<std::string>&(const std::string& folder)>;
WholeFileResult replaceUnflushed(const std::string& path, std::span<const std::uint8_t> bytes, AtLink atLink,
                                 const Candidates& candidates, std::string& folder)
{
    WholeFileResult start;
    start.path = path;
    std::string target;
    WholeFileResult result = replacementTarget(std::move(start), atLink, target);
    if (!result) {
        return result;
    }

    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        result.targetExisted = true;
        if (!S_ISREG(old.st_mode)) {
            return fault(std::move(result), WholeFileFault::NotRegularFile);
        }
        // A file its owner made read-only is kept, though its folder would
        // let a new one take its name.
        if (::access(target.c_str(), W_OK) != 0) {
            const int error = errno;
            return fault(std::move(result), WholeFileFault::AccessDenied, error);
        }
    } else if (errno != ENOENT) {
        const int error = errno;
        return fault(std::move(result), WholeFileFault::CheckFailed, error);
    }

    folder = folderOf(target);
    removeStaleTemporaries(target, candidates(folder));
    std::string temporary;
    int error = 0;
    const int fd = createTemporary(target, temporary, error);
    if (fd < 0) {
        result.folderMissing = error == ENOENT;
        return fault(std::move(result), WholeFileFault::CreateFailed, error);
    }
    Descriptor descriptor(fd);
    const auto failed = [&](WholeFileFault kind, int failure) {
        descriptor.close();
        if (::unlink(temporary.c_str()) != 0) {
            result.temporaryLeft = temporary;
            result.temporaryError = errorText(errno);
        }
        return fault(std::move(result), kind, failure);
    };

    // A private file must not come back readable by others.
    if (result.targetExisted) {
        giveOwnership(fd, old);
        if (const int failure = keepMode(fd, old); failure != 0) {
            return failed(WholeFileFault::ModeFailed, failure);
        }
    }

    std::size_t written = 0;
    if (const int failure = writeFully(fd, 0, bytes, written); failure != 0) {
        return failed(WholeFileFault::WriteFailed, failure);
    }
    if (const int failure = flush(fd); failure != 0) {
        return failed(WholeFileFault::FlushFailed, failure);
    }
    if (const int failure = descriptor.close(); failure != 0) {
        return failed(WholeFileFault::CloseFailed, failure);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        return failed(WholeFileFault::RenameFailed, errno);
    }
    return result;
}

}  // namespace

WholeFileResult replaceFile(const std::string& path, std::span<const std::uint8_t> bytes, AtLink atLink)
{
    std::vector<std::string> listed;
    std::string folder;
    const auto candidates = [&listed](const std::string& in) -> const std::vector<std::string>& {
        listed = temporaryCandidates(in);
        return listed;
    };
    WholeFileResult result = replaceUnflushed(path, bytes, atLink, candidates, folder);
    if (!result) {
        return result;
    }
    return folderFlushed(std::move(result), folder);
}

WholeFileResult ReplacementJob::replace(const std::string& path, std::span<const std::uint8_t> bytes, AtLink atLink)
{
    std::string folder;
    const auto candidates = [this](const std::string& in) -> const std::vector<std::string>& {
        const auto known = candidates_.find(in);
        return known != candidates_.end() ? known->second : candidates_.emplace(in, temporaryCandidates(in)).first->second;
    };
    return replaceUnflushed(path, bytes, atLink, candidates, folder);
}

WholeFileResult flushFolder(const std::string& folder)
{
    WholeFileResult result;
    result.path = folder;
    return folderFlushed(std::move(result), folder);
}

WholeFileResult writeToStream(int fd, const std::string& name, std::span<const std::uint8_t> bytes)
{
    WholeFileResult result;
    result.path = name;
    result.stream = true;
    if (const int failure = writeStream(fd, bytes); failure != 0) {
        return fault(std::move(result), WholeFileFault::WriteFailed, failure);
    }
    return result;
}

namespace {

// Reads fd to its end straight into bytes, refusing more than limit bytes.
// expected, the length a regular file claims, only sizes the first read: a
// file that grows or shrinks meanwhile is still read as it is, and a stream
// is read in chunks.
WholeFileResult readToEnd(int fd, WholeFileResult result, std::size_t limit, std::size_t expected, Bytes& bytes,
                          const KeepReading& keepReading)
{
    bytes.clear();
    // One byte past the limit is enough to tell a file that is too large.
    const std::size_t most = limit + 1;
    std::size_t room = std::min(expected, limit) + 1;
    while (true) {
        const std::size_t before = bytes.size();
        room = std::min(room, most - before);
        bytes.resize(before + room);
        const std::int64_t got = readSome(fd, std::span(bytes).subspan(before, room));
        if (got < 0) {
            bytes.clear();
            return fault(std::move(result), WholeFileFault::ReadFailed, static_cast<int>(-got));
        }
        bytes.resize(before + static_cast<std::size_t>(got));
        if (got == 0) {
            return result;
        }
        if (bytes.size() > limit) {
            bytes.clear();
            return fault(std::move(result), WholeFileFault::TooLarge);
        }
        if (!keepReading(std::span<const std::uint8_t>(bytes))) {
            return result;
        }
        // What is left of the room already taken comes first, so that the
        // read that finds the end of a file of the claimed length moves
        // nothing.
        room = bytes.capacity() > bytes.size() ? std::min(kReadChunk, bytes.capacity() - bytes.size()) : kReadChunk;
    }
}

}  // namespace

WholeFileResult readWholeStream(int fd, const std::string& name, std::size_t limit, Bytes& bytes,
                                const KeepReading& keepReading)
{
    WholeFileResult result;
    result.path = name;
    result.stream = true;
    result.limit = limit;
    return readToEnd(fd, std::move(result), limit, kReadChunk - 1, bytes, keepReading);
}

WholeFileResult readWholeFile(const std::string& path, std::size_t limit, Bytes& bytes,
                              const KeepReading& keepReading)
{
    WholeFileResult refused;
    refused.path = path;
    bytes.clear();
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never
    // come. A file under another process's lease refuses a non-blocking open
    // instead; that wait ends when the lease is given up, so it is taken.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 && errno == EWOULDBLOCK) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    }
    if (fd < 0) {
        const int error = errno;
        return fault(std::move(refused), openFault(error), error);
    }
    Descriptor descriptor(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        return fault(std::move(refused), WholeFileFault::StatusFailed, error);
    }
    if (!S_ISREG(status.st_mode)) {
        refused.kind = kindOf(status.st_mode);
        return fault(std::move(refused), WholeFileFault::NotRegularFile);
    }
    WholeFileResult start;
    start.path = path;
    start.limit = limit;
    WholeFileResult result =
        readToEnd(fd, std::move(start), limit, static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)), bytes,
                  keepReading);
    const int closeError = descriptor.close();
    if (result && closeError != 0) {
        bytes.clear();
        return fault(std::move(result), WholeFileFault::ReadCloseFailed, closeError);
    }
    return result;
}

}  // namespace files
