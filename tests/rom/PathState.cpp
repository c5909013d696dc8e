/*
 * Takes a snapshot of a path that can be compared with a later one.
 */
#include "tests/rom/PathState.h"

#include "tests/support/TestFiles.h"

#include <sys/stat.h>

namespace romtest {

PathState pathState(const std::string& path)
{
    PathState state;
    struct stat status {};
    // lstat does not follow symbolic links, so a link is recorded as a link.
    if (::lstat(path.c_str(), &status) != 0) {
        return state;
    }
    state.exists = true;
    state.type = status.st_mode & S_IFMT;
    if (S_ISREG(status.st_mode)) {
        state.bytes = testsupport::readFile(path);
    }
    return state;
}

}  // namespace romtest
