#include "Sheet.h"

#include "Scaling.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace formats {

SheetLayout sheetLayout(int sprites, int framesPerSprite, int columns, int scale)
{
    if (sprites < 1 || framesPerSprite < 1 || columns < 1) {
        throw std::invalid_argument("a sheet needs at least one sprite, one frame and one column");
    }
    if (scale < kMinScale || scale > kMaxScale) {
        throw std::invalid_argument("sheet scale " + std::to_string(scale) + " is outside " +
                                    std::to_string(kMinScale) + " to " + std::to_string(kMaxScale));
    }
    SheetLayout layout;
    layout.scale = scale;
    layout.framesPerSprite = framesPerSprite;
    layout.columns = std::min(columns, sprites);
    layout.rows = (sprites + layout.columns - 1) / layout.columns;

    const int frameSide = kSheetFrameSide * scale;
    const int divider = kSheetDivider * scale;
    const int stripWidth = frameSide * framesPerSprite;
    layout.width = layout.columns * stripWidth + (layout.columns - 1) * divider;
    layout.height = layout.rows * frameSide + (layout.rows - 1) * divider;

    layout.sprites.reserve(static_cast<std::size_t>(sprites));
    for (int sprite = 0; sprite < sprites; ++sprite) {
        SheetSprite place;
        place.sprite = sprite;
        place.area = {(sprite % layout.columns) * (stripWidth + divider),
                      (sprite / layout.columns) * (frameSide + divider), stripWidth, frameSide};
        for (int frame = 0; frame < framesPerSprite; ++frame) {
            place.frames.push_back({place.area.x + frame * frameSide, place.area.y, frameSide, frameSide});
        }
        layout.sprites.push_back(std::move(place));
    }
    return layout;
}

Image composeSheet(const SheetLayout& layout, std::span<const FrameIndices> frames, const std::array<Argb, 4>& colours,
                   Argb divider)
{
    const std::size_t expected = layout.sprites.size() * static_cast<std::size_t>(layout.framesPerSprite);
    if (frames.size() != expected) {
        throw std::invalid_argument("a sheet of " + std::to_string(layout.sprites.size()) + " sprites needs " +
                                    std::to_string(expected) + " frames, not " + std::to_string(frames.size()));
    }
    Image sheet;
    sheet.width = layout.width;
    sheet.height = layout.height;
    sheet.indexed = true;
    sheet.palette.assign(colours.begin(), colours.end());
    sheet.palette.push_back(divider);
    sheet.indices.assign(static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height),
                         kSheetDividerIndex);

    std::size_t next = 0;
    for (const SheetSprite& sprite : layout.sprites) {
        for (const SheetRect& rect : sprite.frames) {
            const FrameIndices& frame = frames[next++];
            for (int y = 0; y < rect.height; ++y) {
                for (int x = 0; x < rect.width; ++x) {
                    const int index =
                        frame[static_cast<std::size_t>((y / layout.scale) * kSheetFrameSide + x / layout.scale)];
                    if (index > 3) {
                        throw std::invalid_argument("frame " + std::to_string(next - 1) + " holds colour index " +
                                                    std::to_string(index) + ", beyond 0 to 3");
                    }
                    sheet.indices[static_cast<std::size_t>(rect.y + y) * static_cast<std::size_t>(sheet.width) +
                                  static_cast<std::size_t>(rect.x + x)] = index;
                }
            }
        }
    }
    return sheet;
}

}  // namespace formats
