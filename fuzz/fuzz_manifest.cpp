// Feeds arbitrary texts to the sprite folder's manifest reader. It must give
// entries that each name a catalogue sprite once and a file inside the
// folder, or a refusal shown escaped.

#include "exchange/SpriteFolder.h"
#include "fuzz/FuzzCheck.h"
#include "rom/Catalogue.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const exchange::Manifest manifest = exchange::manifestFromText("folder/manifest.txt", input);
    if (!manifest.problem.empty()) {
        fuzzCheck(manifest.entries.empty(), "a refused manifest gives no entry", input);
        fuzzCheckShown(manifest.problem, "a refusal of a manifest is shown escaped", input);
        return 0;
    }
    fuzzCheck(!manifest.entries.empty(), "a manifest read names a sprite", input);
    std::vector<bool> seen(rom::catalogue().size(), false);
    for (const exchange::ManifestEntry& entry : manifest.entries) {
        fuzzCheck(entry.sprite >= 0 && static_cast<std::size_t>(entry.sprite) < seen.size(),
                  "an entry is a catalogue index", input);
        fuzzCheck(!seen[static_cast<std::size_t>(entry.sprite)], "no sprite stands twice", input);
        seen[static_cast<std::size_t>(entry.sprite)] = true;
        fuzzCheck(!entry.file.empty() && entry.file != "." && entry.file != ".." &&
                      entry.file.find('/') == std::string::npos,
                  "an entry's file is a name inside the folder", input);
    }
    return 0;
}
