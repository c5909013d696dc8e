#pragma once

#include <QWidget>

#include <vector>

namespace ui {

// The mark of the control that has the focus: a ring two pixels wide, its
// outer line black and its inner line white, so that one of the two stands
// out against any colour beneath it. It lies over the control's own edge,
// where the control's border or frame is, so nothing moves and no colour
// that the program sets inside a box is covered. A control whose every pixel
// is the program's (the canvas), or whose edge a part of it touches (the
// check box's box), is ringed in the band just around it.
//
// One widget, above every control of its layer, follows the focus; it takes
// neither the mouse nor the focus.
class FocusMark : public QWidget {
    Q_OBJECT

public:
    enum class Place { OnEdge, AroundIt };
    static constexpr int kWidth = 2;

    explicit FocusMark(QWidget* layer);

    // A tab stop to mark while it has the focus; target lies in the layer.
    void addTarget(QWidget* target, Place place);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Target {
        QWidget* widget;
        Place place;
    };

    void follow(QWidget* focus);

    std::vector<Target> targets_;
};

}  // namespace ui
