#pragma once

// What every floor of the tool's benchmark shares: whole files read with one
// read into a buffer that is not zero-filled first, and written durably with
// the least system calls. Each floor gives the same visible and durable
// result as the command it stands beside, and nothing more.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace floors {

struct Buffer {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
};

// The whole file, or exits with status 1 and a line on standard error.
Buffer readAll(const std::string& path);

// The bytes to a new file beside path, flushed, renamed over it; the folder
// is not flushed here, since a job flushes it once at its end.
void replaceDurably(const std::string& path, const std::uint8_t* bytes, std::size_t size);

// Flushes a folder, so that the renames inside it are kept.
void flushFolder(const std::string& folder);

[[noreturn]] void fail(const std::string& what);

}  // namespace floors
