#pragma once

#include "rom/RomFile.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rom {

// Bytes that are to go into the file at offset.
struct ByteRun {
    std::int64_t offset = 0;
    std::vector<std::uint8_t> bytes;
};

struct [[nodiscard]] RunsResult {
    files::FileResult fault;                     // the transfer that failed; a success when every run went in
    std::size_t failedRun = 0;           // which run it was, when one failed
    bool wroteAny = false;               // whether any byte went in before the failure, put back or not
    std::vector<std::size_t> mayDiffer;  // the runs that may now differ from what they held, in order

    explicit operator bool() const { return static_cast<bool>(fault); }
};

// Writes every run or none of them, in place. Every run is read first, so
// that nothing is written unless all of them lie inside the file; then each
// is written and flushed in turn. When one fails, it (if it may have
// changed the file) and the runs already written are put back, the last
// first; mayDiffer names every run that could not be put back. The runs must
// not overlap.
RunsResult writeRuns(const std::string& path, std::span<const ByteRun> runs);

}  // namespace rom
