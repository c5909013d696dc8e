#pragma once

#include <chrono>
#include <string>

namespace files {

// The lock a job holds on a folder of files while it writes them (alone) or
// reads them (beside other readers), so that two runs of the tool never mix
// one folder's files: a job that fills the folder waits for another that
// fills or reads it, and a reader waits for a job that fills it. Advisory:
// it keeps out other runs of this tool, not other programs. Released when
// the lock is destroyed, or when the process dies.
enum class FolderUse { Reading, Writing };

class FolderLock {
public:
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    bool held() const { return fd_ >= 0; }

private:
    friend std::string lockFolder(const std::string& folder, FolderUse use, FolderLock& lock,
                                  std::chrono::milliseconds wait);
    int fd_ = -1;
};

// How long a job waits for another run to let go of the folder.
constexpr std::chrono::milliseconds kFolderLockWait{30000};

// Takes the lock on folder, for writing its files or for reading them,
// waiting up to wait for the runs that hold it, and only while the name
// still leads to the folder locked: one removed or replaced meanwhile is
// refused. Empty on success, else one sentence naming the folder and what
// went wrong.
std::string lockFolder(const std::string& folder, FolderUse use, FolderLock& lock,
                       std::chrono::milliseconds wait = kFolderLockWait);

}  // namespace files
