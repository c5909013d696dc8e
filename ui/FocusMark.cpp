#include "FocusMark.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {
constexpr int kRingWidth = 3;
}

void drawFocusMark(QPainter& painter, const QWidget* target, const QRect& outer, const QRect& keepClear)
{
    QStyleOptionFocusRect option;
    option.initFrom(target);
    if (!(option.state & QStyle::State_HasFocus)) return;
    option.rect = outer;
    option.backgroundColor = target->palette().color(target->backgroundRole());
    painter.save();
    painter.setClipRegion(QRegion(outer).subtracted(QRegion(keepClear)));
    target->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, target);
    painter.restore();
}

FocusRing::FocusRing(QWidget* target) : QWidget(target->parentWidget()), target_(target)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(target->geometry().adjusted(-kRingWidth, -kRingWidth, kRingWidth, kRingWidth));
    stackUnder(target);
    target->installEventFilter(this);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == target_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFocusMark(painter, target_, rect(), rect().adjusted(kRingWidth, kRingWidth, -kRingWidth, -kRingWidth));
}
