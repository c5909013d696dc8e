/*
 * Gives tests folders of their own and small helpers to fill, read and list files. TempDir gets
 * its folder from makeFreshFolder and removes it in its destructor. The helpers throw when a file
 * or folder cannot be used, so a broken fixture does not pass for a test result.
 */
#include "tests/support/TestFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <random>
#endif

namespace testsupport {

std::filesystem::path makeFreshFolder(const std::filesystem::path& parent, const std::string& prefix)
{
#ifdef _WIN32
    // Windows has no mkdtemp: a random name, taken only if it is free.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = parent / (prefix + std::to_string(random()));
        std::error_code error;
        // A folder that already exists gives false without an error, and the loop goes on to
        // another name; an error is thrown at once.
        if (std::filesystem::create_directory(candidate, error)) return candidate;
        if (error) throw std::system_error(error, "cannot make " + candidate.string());
    }
    throw std::runtime_error("no free folder name under " + parent.string());
#else
    // mkdtemp writes the chosen name over the XXXXXX, so the text must be writable and is the
    // result afterwards.
    std::string pattern = (parent / (prefix + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::system_category(), "mkdtemp under " + parent.string());
    }
    return pattern;
#endif
}

TempDir::TempDir() : path_(makeFreshFolder(std::filesystem::temp_directory_path(), "brimvale-test-")) {}

TempDir::~TempDir()
{
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

Bytes patternBytes(std::size_t count, std::uint8_t seed)
{
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        // i * 7 alone repeats every 256 bytes; i / 256 shifts each block by one. With seed 1 the
        // bytes start 1, 8, 15, and byte 256 is 2, not 1.
        bytes[i] = static_cast<std::uint8_t>(i * 7 + seed + i / 256);
    }
    return bytes;
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushed here because the stream's destructor would hide a failed write; a failed open shows
    // here too.
    if (!out.flush()) {
        throw std::runtime_error("cannot write test file " + path);
    }
}

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read test file " + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> folderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // The iterator gives names in no set order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testsupport
