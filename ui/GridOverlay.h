#pragma once

#include "ui/GridLines.h"
#include "ui/LineControl.h"

#include <QWidget>

#include <array>
#include <memory>

namespace ui {

// The grid over the canvas: one widget, transparent to the mouse, that draws
// the 30 lines of lnGrid. One widget instead of 30 keeps a repaint of a
// painted cell to the cell and the lines that cross it.
class GridOverlay : public QWidget {
    Q_OBJECT

public:
    // Covers the whole of canvas, above what is drawn on it.
    explicit GridOverlay(QWidget* canvas);
    ~GridOverlay() override;

    LineControl& line(int index) { return *lines_[std::size_t(index)]; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<std::unique_ptr<LineControl>, kGridLineCount> lines_;
};

}  // namespace ui
