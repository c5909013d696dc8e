#pragma once

#include "core/Canvas.h"
#include "core/SpriteFrame.h"
#include "core/SpritePalette.h"

#include <QImage>
#include <QMainWindow>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class frmMain;
class QWidget;

// The least work that gives the same visible result as each measured path;
// every ratio printed is a path's time over its floor's.

// The renderer's 256 fills in its order and its one refresh, the pixels
// decoded with shifts and masks.
void drawWithBitOperations(modCore::Canvas& canvas, const modCore::SpriteFrame& frame,
                           const modCore::SpritePalette& palette);

// The least a frame drawing can be: its 16,384 pixels written straight into
// a 128 x 128 image, each frame pixel decoded once with shifts and masks.
void drawStraightIntoImage(QImage& image, const modCore::SpriteFrame& frame, const modCore::SpritePalette& palette);

// A shown window of the editor's size holding only a plain 128 x 128 widget
// that shows an image, where the editor has its canvas.
class BareCanvasWindow {
public:
    explicit BareCanvasWindow(const frmMain& editor);
    ~BareCanvasWindow();

    // One painted point done bare: the two plane bits of frame set with
    // masks, the cell filled in the image and its rectangle asked to be
    // shown again.
    void paint(modCore::SpriteFrame& frame, float x, float y, std::uint8_t colourIndex, modCore::Colour colour);

private:
    std::unique_ptr<QMainWindow> window_;
    QWidget* canvas_ = nullptr;
    QImage image_;
};

// open(O_RDWR), one pread and close, unchecked beyond a failed open.
void readWithPosix(const std::string& path, std::int64_t offset, std::span<std::uint8_t> bytes);

// open(O_RDWR), one pwrite, fsync and close.
void writeWithPosix(const std::string& path, std::int64_t offset, std::span<const std::uint8_t> bytes);

// writeWithPosix with an fstat and a pread of the bytes being replaced
// before the write.
void checkedWriteWithPosix(const std::string& path, std::int64_t offset, std::span<const std::uint8_t> bytes);
