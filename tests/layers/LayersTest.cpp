// The rooms of the code and the rooms each may include from: an arrow only
// points down, so that a room can be built, tested and reused without those
// above it. A room is a folder, or a folder below formats/.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::set<std::string>>& allowedRooms()
{
    static const std::map<std::string, std::set<std::string>> rooms = {
        {"core", {"core"}},
        {"files", {"files", "core"}},
        {"rom", {"rom", "files", "core"}},
        {"formats", {"formats", "core"}},
        {"formats/image", {"formats/image", "formats", "core"}},
        {"formats/palette", {"formats/palette", "formats/image", "formats", "core"}},
        {"formats/patch", {"formats/patch", "formats", "core"}},
        {"exchange",
         {"exchange", "formats", "formats/image", "formats/palette", "formats/patch", "rom", "files", "core"}},
        {"cli",
         {"cli", "exchange", "formats", "formats/image", "formats/palette", "formats/patch", "rom", "files", "core"}},
        {"ui", {"ui", "rom", "files", "core"}},
        {"app", {"app", "ui"}},
        {"tools", {"tools", "rom", "files", "core"}},
    };
    return rooms;
}

// The room of a file named from the repository root: its top folder, or
// for formats/ the folder below it.
std::string roomOf(const std::string& path)
{
    const std::string top = path.substr(0, path.find('/'));
    if (top != "formats") return top;
    const std::size_t second = path.find('/', top.size() + 1);
    return second == std::string::npos ? top : path.substr(0, second);
}

struct Arrow {
    std::string file;
    std::string header;
};

std::vector<Arrow> arrowsUp()
{
    const fs::path root(BRIMVALE_SOURCE_DIR);
    const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<Arrow> up;
    for (const auto& [room, allowed] : allowedRooms()) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / room)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
            const fs::path relative = fs::relative(entry.path(), root);
            if (roomOf(relative.generic_string()) != room) continue;
            std::ifstream in(entry.path());
            std::string line;
            std::smatch match;
            while (std::getline(in, line)) {
                if (!std::regex_search(line, match, include)) continue;
                const std::string header = match[1];
                if (!allowed.contains(roomOf(header))) up.push_back({relative.generic_string(), header});
            }
        }
    }
    return up;
}

TEST(Layers, NoIncludeReachesUpOrAside)
{
    for (const Arrow& arrow : arrowsUp()) ADD_FAILURE() << arrow.file << " includes " << arrow.header;
}

TEST(Layers, AFileBelongsToTheRoomOfItsFolder)
{
    EXPECT_EQ(roomOf("core/Quoted.h"), "core");
    EXPECT_EQ(roomOf("files/posix/FileIo.cpp"), "files");
    EXPECT_EQ(roomOf("cli/commands/ListCommand.cpp"), "cli");
    EXPECT_EQ(roomOf("formats/Colour.h"), "formats");
    EXPECT_EQ(roomOf("formats/palette/GbcPalette.h"), "formats/palette");
}

}  // namespace
