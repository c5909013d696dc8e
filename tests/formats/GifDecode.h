#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace formatstest {

// What a GIF in memory holds, as giflib's decoder reads it; the tests'
// own reader, so that the encoder is checked by a reader it did not write.
struct DecodedFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool hasLocalColours = false;
    std::vector<std::uint8_t> indices;  // row by row
    bool hasControl = false;   // a graphics control extension came before it
    int delayHundredths = 0;
    int transparentIndex = -1;
    int disposal = 0;
};

struct DecodedGif {
    std::string error;    // empty when the file was read whole
    std::string version;  // "GIF87a" or "GIF89a"
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> colours;  // the global colour table, 0xFFRRGGBB
    std::optional<int> loopCount;        // from the NETSCAPE2.0 extension
    std::vector<DecodedFrame> frames;
};

DecodedGif decodeGif(std::span<const std::uint8_t> bytes);

// Each frame as a viewer shows it on the whole canvas, drawn over what the
// frames before left and their disposal, -1 where nothing is shown (the
// canvas starts clear). Played `rounds` times through, as a looping viewer
// does, without clearing between rounds.
std::vector<std::vector<int>> coalescedFrames(const DecodedGif& gif, int rounds = 1);

}  // namespace formatstest
