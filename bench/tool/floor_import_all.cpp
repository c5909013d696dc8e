// The floor of "brimvale-sprite import-all ROM DIR": the ROM, the manifest
// and every image of the folder read, and, when the images change the ROM,
// the new ROM (worked out beforehand, since decoding is the tool's own
// work) written whole beside it, flushed, renamed over it and the folder
// flushed: the least a job needs to leave the ROM wholly old or wholly new.
// With an unchanged folder nothing is written.
//
//   floor_import_all ROM DIR NEW_ROM

#include "bench/tool/FloorFiles.h"

#include <cstring>
#include <dirent.h>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) return 2;
    const std::string romPath = argv[1];
    const std::string folderPath = argv[2];
    const floors::Buffer rom = floors::readAll(romPath);
    DIR* folder = ::opendir(folderPath.c_str());
    if (folder == nullptr) floors::fail("cannot list " + folderPath);
    std::size_t bytesRead = 0;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] != '.') bytesRead += floors::readAll(folderPath + "/" + entry->d_name).size;
    }
    ::closedir(folder);
    const floors::Buffer target = floors::readAll(argv[3]);
    if (bytesRead == 0) return 1;
    if (target.size == rom.size && std::memcmp(target.bytes.get(), rom.bytes.get(), rom.size) == 0) return 0;

    floors::replaceDurably(romPath, target.bytes.get(), target.size);
    const std::size_t slash = romPath.rfind('/');
    floors::flushFolder(slash == std::string::npos ? "." : romPath.substr(0, slash + 1));
    return 0;
}
