#pragma once

#include "tests/cli/CliTestSupport.h"

#include "rom/Catalogue.h"
#include "rom/FrameMath.h"

#include <gtest/gtest.h>

#include <string>

// What the tests of the commands that compare and patch ROMs share: the demo
// ROM made by its maker, and the place of a byte of a catalogue frame.
namespace clitest {

inline std::string demoRom(const TempDir& dir, const std::string& name)
{
    const std::string path = dir.file(name);
    const ToolRun made = runProgram(BRIMVALE_MAKE_DEMO_ROM, {path});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return path;
}

inline std::string demoRom(const TempDir& dir)
{
    return demoRom(dir, "demo.gbc");
}

inline std::size_t frameByte(int sprite, int frame, std::size_t at)
{
    return static_cast<std::size_t>(rom::frameOffset(rom::catalogue()[static_cast<std::size_t>(sprite)].baseOffset,
                                                     frame)) + at;
}

}  // namespace clitest
