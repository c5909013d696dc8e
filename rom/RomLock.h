#pragma once

#include "files/FileIo.h"
#include "files/FileResult.h"

#include <chrono>
#include <functional>
#include <string>

namespace rom {

// The lock a command holds on a ROM file while it reads, checks and writes
// it, so that two runs of the tool never mix their writes; the editor takes
// it for its reads and saves too. It is advisory: it keeps out the runs of
// this tool and the editor, not other programs. Released when the lock is
// destroyed, or when the process dies.
class RomLock {
public:
    RomLock() = default;
    RomLock(const RomLock&) = delete;
    RomLock& operator=(const RomLock&) = delete;

    bool held() const { return descriptor_.isOpen(); }
    // The last try gave up because the wait ran out: another run held the
    // lock, or kept replacing the file, all the while.
    bool waitedOut() const { return waitedOut_; }

private:
    friend files::FileResult lockRom(const std::string& path, RomLock& lock, std::chrono::milliseconds wait,
                                     const std::function<void()>& whileWaiting);
    files::Descriptor descriptor_;
    bool waitedOut_ = false;
};

// How long a command waits for another run to let go of the ROM.
constexpr std::chrono::milliseconds kRomLockWait{30000};

// Takes the lock on the file at path (a link stands for the file it names),
// waiting up to wait for a run that holds it. A writer replaces the file
// with a new one, so the lock only counts once the path still names the
// file that was locked; what is read after this call is the ROM as the
// last writer left it. A failure is the fault of the check that every
// transfer in place makes of the file, or of the lock itself (waitedMs
// says how long it waited). While another run holds the lock, whileWaiting, if
// given, is called every few milliseconds (a window keeps itself painted
// there); it is never called when the lock is free at once.
files::FileResult lockRom(const std::string& path, RomLock& lock, std::chrono::milliseconds wait = kRomLockWait,
                          const std::function<void()>& whileWaiting = {});

}  // namespace rom
