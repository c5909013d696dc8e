#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace formatstest {

// What an animated PNG in memory holds, read chunk by chunk by the tests'
// own reader: every CRC and sequence number checked, each frame inflated
// and its rows unfiltered, whatever filter they use.
struct ApngFrame {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    int delayNumerator = 0;
    int delayDenominator = 0;
    int dispose = 0;
    int blend = 0;
    std::vector<std::uint8_t> indices;  // row by row
};

struct DecodedApng {
    std::string error;                // empty when the file was read whole
    std::vector<std::string> chunks;  // the chunk types in file order
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colourType = 0;
    std::vector<std::uint32_t> palette;  // 0xAARRGGBB, with tRNS's alpha
    std::optional<int> frameCount;       // acTL's
    std::optional<int> plays;            // acTL's
    std::vector<ApngFrame> frames;
    bool firstFrameIsTheImage = false;  // an fcTL came before the IDAT
};

DecodedApng decodeApng(std::span<const std::uint8_t> bytes);

// Each frame as a viewer shows it on the whole canvas, in 0xAARRGGBB with
// every fully transparent pixel 0, drawn over what the frames before left as
// each frame's blend and disposal say (its partly transparent pixels as
// opaque ones: no palette here has any). The canvas starts transparent; it
// is played `rounds` times through without clearing between rounds.
std::vector<std::vector<std::uint32_t>> coalescedFrames(const DecodedApng& apng, int rounds = 1);

// The image that a viewer without animation shows, as libpng reads it, in
// 0xAARRGGBB; empty with the reason in error when libpng refuses the file.
struct PlainPng {
    std::string error;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

PlainPng readWithLibpng(std::span<const std::uint8_t> bytes);

}  // namespace formatstest
