#pragma once

#include "files/Bytes.h"
#include "files/FileResult.h"

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

// Files that are read or written whole, such as the images and the demo ROM,
// as opposed to the ROM's frames, which are transferred in place.
namespace files {

// What a replacement does with a symbolic link at the path it is given.
enum class AtLink {
    // The file the link names is replaced and the link kept: a file that is
    // edited in place, such as a ROM, through a link to it. A link that
    // names nothing is replaced itself.
    WriteTarget,
    // The link is refused (IsLink), dangling or not, and it and whatever it
    // names are left as they are: a file that a command makes anew, which
    // never goes through a link. A link that appears at the path while the
    // new file is written is replaced itself, never written through.
    Refuse,
};

// IsLink when path is a symbolic link, as a replacement with AtLink::Refuse
// refuses it, so that a command can turn it away before any other work;
// CheckFailed when what stands there could not be looked at; else None.
FileResult refuseLink(const std::string& path);

// Replaces the file at path (the system's own bytes) with bytes, so that it
// holds either what it held or all of the new bytes, never a part: the bytes
// go to a new file beside it, every write checked, flushed to the storage
// device, then renamed over it. An existing file that is not a regular file
// is refused and left alone; a link is followed or refused as atLink says. The
// new file keeps the permission bits of the old one, and its owner and group
// where this process may give them. No temporary file outlives the call,
// unless a failed one cannot be removed again (the result then names it);
// those that killed runs left beside path, of processes that are gone, are
// removed.
FileResult replaceFile(const std::string& path, std::span<const std::uint8_t> bytes, AtLink atLink);

// A job that replaces many files, such as a folder of images: each file as
// replaceFile replaces it, flushed before its rename, but its folder's new
// entry is not yet flushed when replace returns, and a folder is read for
// the temporary files that killed runs left only at the job's first
// replacement in it. The job flushes each folder once with flushFolder after
// its last file, and reports none of them as written before that.
class ReplacementJob {
public:
    FileResult replace(const std::string& path, std::span<const std::uint8_t> bytes, AtLink atLink);

private:
    // Per folder, the names in it that may be temporary files of a
    // replacement, as the job's first replacement there found them.
    std::map<std::string, std::vector<std::string>> candidates_;
};

// Flushes a folder's entries (the names that replacements gave) to the storage
// device; a file system that cannot flush a folder counts as done. A failure
// is FolderOpenFailed, FolderFlushFailed or FolderCloseFailed, by the call
// that failed, with the folder as its path.
FileResult flushFolder(const std::string& folder);

// Writes bytes to an open stream, such as standard output, checking every write.
FileResult writeToStream(int fd, const std::string& name, std::span<const std::uint8_t> bytes);

// Reads a file, or an open stream, whole into bytes, refusing more than limit
// bytes. A path must name a regular file: it is opened without waiting for a
// writer and checked before the first read, so that a FIFO, a device or a
// folder is refused at once. keepReading sees the bytes read so far after every read; when it
// says no, reading stops there and the call succeeds with what it has, so a
// caller can turn away a stream whose first bytes are wrong without waiting
// for its end.
using KeepReading = std::function<bool(std::span<const std::uint8_t> soFar)>;
FileResult readWholeFile(const std::string& path, std::size_t limit, Bytes& bytes,
                              const KeepReading& keepReading);
FileResult readWholeStream(int fd, const std::string& name, std::size_t limit, Bytes& bytes,
                                const KeepReading& keepReading);

}  // namespace files
