#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace romtest {

// A fresh folder under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Byte i is a value that differs from its neighbours, so that a shifted or
// misplaced transfer shows.
std::vector<std::uint8_t> patternBytes(std::size_t count, std::uint8_t seed);

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readFile(const std::string& path);

// What a path is and holds, to check that a failed transfer left it alone.
struct PathState {
    bool exists = false;
    mode_t type = 0;
    std::vector<std::uint8_t> bytes;  // regular files only

    friend bool operator==(const PathState&, const PathState&) = default;
};
PathState pathState(const std::string& path);

}  // namespace romtest
