#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A new folder in parent whose name begins with prefix, made by this call
// alone (only its owner may enter it, where the system has modes).
std::filesystem::path makeFreshFolder(const std::filesystem::path& parent, const std::string& prefix);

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

using Bytes = std::vector<std::uint8_t>;

// count bytes in which neighbouring bytes differ and every byte value
// occurs, so that a shifted or misplaced transfer shows.
Bytes patternBytes(std::size_t count, std::uint8_t seed);

void writeFile(const std::string& path, const Bytes& bytes);

// The names in a folder, sorted, so that a test sees what a command left.
std::vector<std::string> folderNames(const std::filesystem::path& folder);
Bytes readFile(const std::string& path);

}  // namespace testsupport
