/*
 * Holds the parts of the file layer that need no system call of their own: words for file kinds,
 * identity tests and path conversion.
 */
#include "files/FileIo.h"

// What every system's layer shares: the kinds' words, identities compared,
// and paths as std::filesystem takes them.
namespace files {

std::string kindText(FileKind kind)
{
    switch (kind) {
    case FileKind::Regular:
        return "a regular file";
    case FileKind::Folder:
        return "a folder";
    case FileKind::Link:
        return "a link";
    case FileKind::Fifo:
        return "a FIFO";
    case FileKind::Socket:
        return "a socket";
    case FileKind::CharacterDevice:
        return "a character device";
    case FileKind::BlockDevice:
        return "a block device";
    case FileKind::Other:
        // Shares the closing return with a value outside the enumeration.
        break;
    }
    return "not a regular file";
}

bool sameFile(const FileStatus& first, const FileStatus& second)
{
    return first.device == second.device && first.file == second.file;
}

bool sameFile(const std::string& first, const std::string& second)
{
    FileStatus a;
    FileStatus b;
    // Links are followed, so a link and its target are one file; two missing paths are not.
    return lookAt(first, a) == 0 && lookAt(second, b) == 0 && sameFile(a, b);
}

std::filesystem::path pathOf(const std::string& path)
{
    // The char8_t text makes path read the bytes as UTF-8; plain char would be read in the
    // system's own encoding on Windows.
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string textOf(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace files
