/*
 * Compares an image with a copy whose checksums have been recomputed, and turns the checksum bytes
 * that differ into writes. checksumRunsTo does the comparison for the counting, the listing and
 * the fixing alike. fixChecksums locks the file, reads it, checks its length and only then looks
 * at the checksums; its write goes through writeRuns, which tries to put the old bytes back on
 * failure.
 */
#include "rom/ChecksumFix.h"

#include "core/Quoted.h"
#include "rom/RomHeader.h"
#include "rom/RomImage.h"
#include "rom/RomLock.h"

#include <vector>

namespace rom {

namespace {

// The checksum bytes in which fixed differs from image, neighbours in one run.
std::vector<ByteRun> checksumRunsTo(std::span<const std::uint8_t> image, std::span<const std::uint8_t> fixed)
{
    std::vector<ByteRun> runs;
    for (std::size_t at = header::kHeaderChecksum; at < header::kEnd; ++at) {
        if (fixed[at] == image[at]) {
            continue;
        }
        // A byte extends the last run only if it lies just past its end: changes at 0x14D and
        // 0x14F make two runs, at 0x14E and 0x14F one.
        const bool follows = !runs.empty() && runs.back().offset + static_cast<std::int64_t>(runs.back().bytes.size()) ==
                                                  static_cast<std::int64_t>(at);
        if (!follows) {
            runs.push_back(ByteRun{static_cast<std::int64_t>(at), {}});
        }
        runs.back().bytes.push_back(fixed[at]);
    }
    return runs;
}

}  // namespace

std::vector<ByteRun> checksumRuns(std::span<const std::uint8_t> image)
{
    std::vector<std::uint8_t> copy(image.begin(), image.end());
    header::setChecksums(copy);
    return checksumRunsTo(image, copy);
}

std::size_t differingChecksumBytes(std::span<const std::uint8_t> image, std::span<const std::uint8_t> other)
{
    std::size_t count = 0;
    for (const ByteRun& run : checksumRunsTo(image, other)) {
        count += run.bytes.size();
    }
    return count;
}

std::string headerProblem(const std::string& path, std::span<const std::uint8_t> image)
{
    // kEnd is one past the last header byte, so an image of exactly kEnd bytes passes.
    if (image.size() >= header::kEnd) {
        return {};
    }
    return modCore::quoted(path) + " holds " + std::to_string(image.size()) +
           " bytes, too few for the cartridge header, which ends at byte " + std::to_string(header::kEnd - 1) + ".";
}

ChecksumFix fixChecksums(const std::string& path)
{
    ChecksumFix fix;
    // The lock object lives until the function returns, so it spans both the read and the write.
    RomLock lock;
    if (const files::FileResult locked = lockRom(path, lock); !locked) {
        fix.problem = files::describe(locked) + " Nothing was written.";
        return fix;
    }
    files::Bytes image;
    if (const files::FileResult read = readRomImage(path, image); !read) {
        fix.problem = files::describe(read) + " Nothing was written.";
        return fix;
    }
    // Must come before the checksums are read, since those lie at the very end of the header.
    if (std::string problem = headerProblem(path, image); !problem.empty()) {
        fix.problem = problem + " Nothing was written.";
        return fix;
    }
    fix.headerBefore = header::storedHeaderChecksum(image);
    fix.globalBefore = header::storedGlobalChecksum(image);
    files::Bytes fixed = image;
    header::setChecksums(fixed);
    fix.headerAfter = header::storedHeaderChecksum(fixed);
    fix.globalAfter = header::storedGlobalChecksum(fixed);

    // One transfer from the first byte that differs to the last, so that a
    // run killed half-way cannot leave one checksum fixed and not the other.
    const std::vector<ByteRun> changed = checksumRunsTo(image, fixed);
    std::vector<ByteRun> runs;
    if (!changed.empty()) {
        const std::int64_t first = changed.front().offset;
        const std::int64_t end = changed.back().offset + static_cast<std::int64_t>(changed.back().bytes.size());
        // With only 0x14D and 0x14F wrong, this one run covers three bytes, 0x14E being rewritten
        // with its own value.
        runs.push_back(ByteRun{first, {fixed.begin() + first, fixed.begin() + end}});
    }
    // When both checksums were right the list is empty, and writeRuns succeeds without writing.
    const RunsResult written = writeRuns(path, runs);
    if (!written) {
        fix.problem = describe(written.fault) + (written.mayDiffer.empty()
                                                     ? " The checksums were left as they were."
                                                     : " The checksum bytes may now differ; every other byte is unchanged.");
        return fix;
    }
    // Counts the bytes that changed, not those transferred: two when only 0x14D and 0x14F were
    // wrong.
    for (const ByteRun& run : changed) {
        fix.bytesWritten += run.bytes.size();
    }
    return fix;
}

}  // namespace rom
