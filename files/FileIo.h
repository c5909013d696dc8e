#pragma once

#include "files/FileResult.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>

// The system calls under every file transfer of the file layer and of rom/,
// each retried where the system asks for it and each reporting the error it
// met. Not for commands: they get results that say what happened to which file.
// Paths are UTF-8 text; the layer of each system (files/posix, files/win32)
// gives them to it in its own terms. An error is the system's own number
// (errno, or a Windows error code): errorText and the readings below are the
// only ones that look into it.
namespace files {

// The system's sentence for an error, without a closing full stop.
std::string errorText(int error);

// Why an open failed, by its error: the one reading of open's errors, which
// openFault (FileResult.h) turns into a fault.
enum class OpenFailure {
    NotFound,        // no file at the path, or a part of it is not a folder
    AccessDenied,    // not allowed, or a read-only file system
    NotRegularFile,  // a folder where a file was asked for
    Other,
};
OpenFailure openFailure(int error);

// Owns one descriptor. close() runs at most once: a failed close on Linux
// has released the descriptor already, so it is never retried. The
// destructor only covers a transfer cut short by an exception.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    void adopt(int fd) { fd_ = fd; }
    // Gives the descriptor up to the caller, who closes it.
    int release() { return std::exchange(fd_, -1); }
    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }

    // 0, or the error of the failed close; 0 when nothing was open.
    int close();

private:
    int fd_ = -1;
};

// Whether a folder could not be made because something stands at its name,
// and whether one could not be removed because it holds something.
bool alreadyExists(int error);
bool folderNotEmpty(int error);

// What a path names.
enum class FileKind { Regular, Folder, Link, Fifo, Socket, CharacterDevice, BlockDevice, Other };

// How a refusal names a kind: "a folder", "a FIFO".
std::string kindText(FileKind kind);

// What a path or an open file is; device and file together tell one file
// from another, whatever names lead to it.
struct FileStatus {
    FileKind kind = FileKind::Other;
    std::int64_t size = 0;
    std::uint64_t device = 0;
    std::uint64_t file = 0;
};

// 0 or the error. lookAt follows links (it never says Link); lookAtEntry
// tells of the name itself, a link (a reparse point on Windows) as Link.
int lookAt(const std::string& path, FileStatus& status);
int lookAtEntry(const std::string& path, FileStatus& status);
int statusOf(int fd, FileStatus& status);

// Whether two statuses, or the files at two paths, are one file: false
// when either path cannot be looked at.
bool sameFile(const FileStatus& first, const FileStatus& second);
bool sameFile(const std::string& first, const std::string& second);

// Makes one folder, or removes one that is empty: 0 or the error.
int makeFolder(const std::string& path);
int removeFolder(const std::string& path);

// A path as std::filesystem takes it, and back: UTF-8 text on every system.
std::filesystem::path pathOf(const std::string& path);
std::string textOf(const std::filesystem::path& path);

// The standard streams, for readWholeStream and writeToStream.
extern const int kStandardInput;
extern const int kStandardOutput;

// Opens an existing file: a descriptor that child processes do not inherit,
// never the process's terminal, opened without waiting for a FIFO's writer,
// and shared so that a replacement may rename a new file over it meanwhile.
// 0 or the error.
int openExisting(const std::string& path, OpenFor use, Descriptor& descriptor);

// Where opening a file to lock it failed.
enum class LockStep { Open, Status };

// Opens what holds the whole-file lock (lockBefore) of the file at path,
// following a link, and says what that file is in file. On POSIX systems
// that is the file itself. On Windows it is a lock file in the temporary
// folder named after the file's full path, since a file held open there
// cannot be replaced by a rename, and a lock there bars the bytes it covers:
// descriptor stays closed for a file that is not a regular file. 0 or the
// error, with failedAt naming the step that met it.
int openLock(const std::string& path, Descriptor& descriptor, FileStatus& file, LockStep& failedAt);

// Reads all of bytes at offset: 0, -1 when the file ended first, or the error.
int readFully(int fd, std::int64_t offset, std::span<std::uint8_t> bytes);

// Writes all of bytes at offset: 0, -1 when the system stopped accepting
// bytes without saying why, or the error. done counts the bytes that went in.
int writeFully(int fd, std::int64_t offset, std::span<const std::uint8_t> bytes, std::size_t& done);

// The same for a stream (a pipe or a terminal), which has no offsets.
int writeStream(int fd, std::span<const std::uint8_t> bytes);

// Reads what is there, up to bytes.size(): the count (0 at the end), or minus the error.
std::int64_t readSome(int fd, std::span<std::uint8_t> bytes);

// Flushes what was written to the storage device: 0 or the error.
int flush(int fd);

// An advisory lock on a whole file: alone (Exclusive) or beside other
// holders of a Shared one. It keeps out other runs of this tool, never a
// read or write of the file's bytes, and goes with the descriptor's close.
enum class LockKind { Shared, Exclusive };

// What lockBefore gives when the wait ran out.
constexpr int kLockWaitedOut = -1;

// Takes the lock on fd, trying again while another process holds one until
// deadline: 0, kLockWaitedOut, or the error.
int lockBefore(int fd, LockKind kind, std::chrono::steady_clock::time_point deadline);

}  // namespace files
