#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace romtest {

// What a path is and holds, to check that a failed transfer left it alone.
struct PathState {
    bool exists = false;
    mode_t type = 0;
    std::vector<std::uint8_t> bytes;  // regular files only

    friend bool operator==(const PathState&, const PathState&) = default;
};
PathState pathState(const std::string& path);

}  // namespace romtest
