#pragma once

#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>

// What the tests of export-all and import-all share: a file's time of last
// change, a pixel of a folder image changed, a line added to a manifest.
namespace clitest {

inline struct timespec modified(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mtim;
}

// Gives pixel (x, y) of a folder image another colour index, and says which.
inline int changePixel(const std::string& image, int x, int y)
{
    IndexGrid grid = readIndices(image);
    int& index = grid.indices[static_cast<std::size_t>(y * grid.width + x)];
    index = (index + 1) % 4;
    savePng(paletteImage(grid, displayColours()), image);
    return index;
}

inline void appendLine(const std::string& path, const std::string& line)
{
    std::ofstream(path, std::ios::app) << line << '\n';
}

}  // namespace clitest
