/*
 * Keeps a ring on whichever registered control has the focus. The application's focusChanged
 * signal drives follow, which looks the widget up in targets_ and then either hides the mark or
 * moves and shows it; paintEvent fills two nested rings.
 */
#include "ui/FocusMark.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace ui {

namespace {

void fillRing(QPainter& painter, const QRect& outer, const QColor& colour)
{
    painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), 1), colour);
    painter.fillRect(QRect(outer.left(), outer.bottom(), outer.width(), 1), colour);
    // The sides leave out the corner pixels, which the top and bottom strips have already filled.
    painter.fillRect(QRect(outer.left(), outer.top() + 1, 1, outer.height() - 2), colour);
    painter.fillRect(QRect(outer.right(), outer.top() + 1, 1, outer.height() - 2), colour);
}

}  // namespace

FocusMark::FocusMark(QWidget* layer) : QWidget(layer)
{
    setObjectName(QStringLiteral("focusMark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusMark::addTarget(QWidget* target, Place place)
{
    targets_.push_back({target, place});
}

void FocusMark::follow(QWidget* focus)
{
    // When no widget has the focus, focus is null and matches no target, so the mark hides.
    const auto found = std::find_if(targets_.begin(), targets_.end(), [focus](const Target& t) { return t.widget == focus; });
    if (found == targets_.end()) {
        hide();
        return;
    }
    QRect ring(found->widget->mapTo(parentWidget(), QPoint(0, 0)), found->widget->size());
    // A 20 x 10 control at (30, 40) gets a 24 x 14 ring at (28, 38).
    if (found->place == Place::AroundIt) ring.adjust(-kWidth, -kWidth, kWidth, kWidth);
    setGeometry(ring);
    show();
}

void FocusMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    fillRing(painter, rect(), Qt::black);
    fillRing(painter, rect().adjusted(1, 1, -1, -1), Qt::white);
}

}  // namespace ui
