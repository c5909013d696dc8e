// The floor of "brimvale-sprite list": a C++ program that links libstdc++
// and libpng, as the tool does, and prints the same lines in one write.

#include "rom/Catalogue.h"

#include <png.h>

#include <cstdio>
#include <string>

int main()
{
    // One call into libpng, so that the linker keeps it and the loader maps
    // it, as it maps it for the tool.
    if (png_access_version_number() == 0) return 1;
    std::string text;
    char offset[16];
    for (const rom::CatalogueEntry& entry : rom::catalogue()) {
        std::snprintf(offset, sizeof offset, "0x%06X", static_cast<unsigned>(entry.baseOffset));
        text += std::to_string(entry.index) + '\t' + offset + '\t' + std::string(entry.label) + '\n';
    }
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
