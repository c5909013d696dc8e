#pragma once

#include <chrono>
#include <memory>
#include <span>
#include <string>

namespace files {

// Waiting for files of a folder to change, as a paint program saves them:
// writing a new file and renaming it over the old one, or writing in place,
// in one step or several. The system's own notification does the waiting;
// which one it is stays behind this interface.

// What ended a wait.
enum class FolderChange {
    Changed,  // a watched file changed, then none did for the settle time
    Stopped,  // the user asked the program to stop (Ctrl-C, a termination request)
    Gone,     // the folder was removed or moved away
    Failed,   // the notification itself failed
};

struct [[nodiscard]] FolderWait {
    FolderChange change = FolderChange::Changed;
    std::string problem;  // for Gone and Failed: one sentence that names the folder
};

class FolderWatch {
public:
    FolderWatch() = default;
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    virtual ~FolderWatch() = default;

    // Waits until one of the files named (names inside the folder) is made,
    // written, renamed into place or away, or removed, and then until none
    // of them has changed for settle, so that a save in several steps ends
    // one wait. Changes to other files pass unseen. A change made since the
    // watch began, while the caller was not waiting, counts at once. A stop
    // or the folder's going ends the wait at once, even in the settle time.
    virtual FolderWait waitForChange(std::span<const std::string> names, std::chrono::milliseconds settle) = 0;
};

// Starts watching the folder. While the watch lives, Ctrl-C and a
// termination request end its waits instead of the program, so that work
// the caller does between waits (a file being written) is never cut short;
// one that comes meanwhile ends the next wait at once. Null, with problem set
// to one sentence that names the folder, when it cannot be watched.
std::unique_ptr<FolderWatch> watchFolder(const std::string& folder, std::string& problem);

}  // namespace files
