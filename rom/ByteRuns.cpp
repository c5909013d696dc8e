#include "rom/ByteRuns.h"

#include <algorithm>
#include <utility>

namespace rom {

RunsResult writeRuns(const std::string& path, std::span<const ByteRun> runs)
{
    RunsResult result;
    std::vector<std::vector<std::uint8_t>> originals;
    originals.reserve(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        std::vector<std::uint8_t> original(runs[i].bytes.size());
        files::FileResult read = readBytes(path, runs[i].offset, original);
        if (!read) {
            result.fault = std::move(read);
            result.failedRun = i;
            return result;
        }
        originals.push_back(std::move(original));
    }

    for (std::size_t i = 0; i < runs.size(); ++i) {
        files::FileResult written = writeBytes(path, runs[i].offset, runs[i].bytes);
        if (written) {
            continue;
        }
        result.failedRun = i;
        result.wroteAny = i > 0 || written.bytesWritten > 0;
        // The failed run itself is put back too when it may have changed
        // the file (its bytes went in but could not be flushed, say). A run
        // whose undo fails holds its new bytes, a part of them, or the old
        // ones not yet kept: whichever it is, it may differ.
        const std::size_t firstUndone = fileMayHaveChanged(written) ? i + 1 : i;
        result.fault = std::move(written);
        for (std::size_t undo = firstUndone; undo-- > 0;) {
            if (!writeBytes(path, runs[undo].offset, originals[undo])) {
                result.mayDiffer.push_back(undo);
            }
        }
        std::sort(result.mayDiffer.begin(), result.mayDiffer.end());
        return result;
    }
    return result;
}

}  // namespace rom
