// The floor of "brimvale-sprite export-all ROM DIR": the files the tool
// wrote into a reference folder, read into memory first (the encoding is
// the tool's own work, measured apart), then each written to OUT as the
// tool must, on a new file, flushed and renamed over the old one, and the
// folder flushed once at the end.
//
//   floor_export_all REFERENCE_DIR OUT_DIR

#include "bench/tool/FloorFiles.h"

#include <algorithm>
#include <dirent.h>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    const std::string reference = argv[1];
    const std::string out = argv[2];
    std::vector<std::string> names;
    DIR* folder = ::opendir(reference.c_str());
    if (folder == nullptr) floors::fail("cannot list " + reference);
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    }
    ::closedir(folder);
    std::sort(names.begin(), names.end());
    std::vector<floors::Buffer> files;
    files.reserve(names.size());
    for (const std::string& name : names) files.push_back(floors::readAll(reference + "/" + name));
    for (std::size_t i = 0; i < names.size(); ++i) {
        floors::replaceDurably(out + "/" + names[i], files[i].bytes.get(), files[i].size);
    }
    floors::flushFolder(out);
    return 0;
}
