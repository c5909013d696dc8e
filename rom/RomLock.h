#pragma once

#include <chrono>
#include <string>

namespace rom {

// The lock a command holds on a ROM file while it reads, checks and writes
// it, so that two runs of the tool never mix their writes. It is advisory:
// it keeps out other runs of this tool, not the editor's Save nor other
// programs. Released when the lock is destroyed, or when the process dies.
class RomLock {
public:
    RomLock() = default;
    RomLock(const RomLock&) = delete;
    RomLock& operator=(const RomLock&) = delete;
    ~RomLock();

    bool held() const { return fd_ >= 0; }

private:
    friend std::string lockRom(const std::string& path, RomLock& lock, std::chrono::milliseconds wait);
    int fd_ = -1;
};

// How long a command waits for another run to let go of the ROM.
constexpr std::chrono::milliseconds kRomLockWait{30000};

// Takes the lock on the file at path (a link stands for the file it names),
// waiting up to wait for a run that holds it. A writer replaces the file
// with a new one, so the lock only counts once the path still names the
// file that was locked; what is read after this call is the ROM as the
// last writer left it. Empty on success, else one sentence naming the file
// and what went wrong.
std::string lockRom(const std::string& path, RomLock& lock, std::chrono::milliseconds wait = kRomLockWait);

}  // namespace rom
