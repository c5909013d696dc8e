#pragma once

#include "Canvas.h"
#include "SpriteFrame.h"
#include "SpritePalette.h"

#include <cstdint>
#include <span>
#include <string>

class frmMain;

// The least work that gives the same visible result as each measured path;
// every ratio printed is a path's time over its floor's.

// The renderer's 256 fills in its order and its one refresh, the pixels
// decoded with shifts and masks.
void drawWithBitOperations(modCore::Canvas& canvas, const modCore::SpriteFrame& frame,
                           const modCore::SpritePalette& palette);

// One painted point: the two plane bits set with masks, the cell filled in
// the selected swatch's colour.
void paintWithBitOperations(frmMain& window, float x, float y);

// open(O_RDWR), one pread and close, unchecked beyond a failed open.
void readWithPosix(const std::string& path, std::int64_t offset, std::span<std::uint8_t> bytes);

// open(O_RDWR), one pwrite, fsync and close.
void writeWithPosix(const std::string& path, std::int64_t offset, std::span<const std::uint8_t> bytes);

// writeWithPosix with an fstat and a pread of the bytes being replaced
// before the write.
void checkedWriteWithPosix(const std::string& path, std::int64_t offset, std::span<const std::uint8_t> bytes);
