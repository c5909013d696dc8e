#pragma once

#include <QRect>
#include <QWidget>

class QPainter;

// Draws the window style's focus mark for target over the band between outer
// and keepClear, so that what lies inside keepClear (a colour the program
// sets) shows unchanged. The style decides when a mark shows at all, as it
// does for the window's buttons and boxes.
void drawFocusMark(QPainter& painter, const QWidget* target, const QRect& outer, const QRect& keepClear);

// The focus mark of a control with no border of its own to draw it on: a
// band a few pixels wide around the control, in its container, beneath it.
class FocusRing : public QWidget {
    Q_OBJECT

public:
    explicit FocusRing(QWidget* target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* target_;
};
