#include "core/DrawSprite.h"

#include "core/BitText.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace modCore {

namespace {

// Tile t's cells start at these canvas offsets: top left, top right,
// bottom left, bottom right.
constexpr std::array<int, kTilesPerFrame> kTileLeft = {0, 64, 0, 64};
constexpr std::array<int, kTilesPerFrame> kTileTop = {0, 0, 64, 64};

// Pair strings, low-plane bit first, in the order palette entries 0..3.
constexpr std::array<std::string_view, 4> kPairTexts = {"00", "10", "01", "11"};

constexpr int kColumns = 8;

}  // namespace

void DrawSprite(Canvas& canvas, const SpriteFrame& frame, const SpritePalette& palette)
{
    for (std::size_t t = 0; t < kTilesPerFrame; ++t) {
        const Tile& tile = frame.tiles[t];
        for (std::size_t j = 0; j < kTileBytes; j += 2) {
            const float y = static_cast<float>(static_cast<int>(j / 2) * kCellSize + kTileTop[t]);
            for (int c = 0; c < kColumns; ++c) {
                const std::string lowBits = ByteToBin(tile[j]);
                const std::string highBits = ByteToBin(tile[j + 1]);
                // ByteToBin writes nothing but "0" and "1", so character c+1
                // read as a number and written back is that character itself.
                const auto column = static_cast<std::size_t>(c);
                const std::array<char, 2> pair = {lowBits[column], highBits[column]};
                const std::string_view pairText(pair.data(), pair.size());
                const float x = static_cast<float>(c * kCellSize + kTileLeft[t]);
                for (std::size_t entry = 0; entry < kPairTexts.size(); ++entry) {
                    if (pairText == kPairTexts[entry]) {
                        canvas.fillBox(x, y, palette[entry]);
                        break;
                    }
                }
            }
        }
    }
    canvas.refresh();
}

}  // namespace modCore
