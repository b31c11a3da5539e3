#include "scroll_bar.h"

#include "window/scroll_keys.h"

#include <QKeyEvent>
#include <QPainter>

namespace kx {

ScrollBar::ScrollBar(QWidget *parent) : QScrollBar(Qt::Horizontal, parent) {}

void ScrollBar::focusInEvent(QFocusEvent *event) {
    QScrollBar::focusInEvent(event);
    update();
}

void ScrollBar::focusOutEvent(QFocusEvent *event) {
    QScrollBar::focusOutEvent(event);
    update();
}

void ScrollBar::paintEvent(QPaintEvent *event) {
    QScrollBar::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    // A line in the highlight colour just inside the edge, the width of a device pixel's
    // double, so that it shows at every scale and on a dark palette too.
    QPen pen(palette().color(QPalette::Highlight));
    pen.setWidthF(2.0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(1.0, 1.0, -1.0, -1.0));
}

void ScrollBar::keyPressEvent(QKeyEvent *event) {
    SliderAction action = SliderNoAction;
    switch (horizontalScrollMove(event->key(), event->modifiers())) {
    case ScrollMove::StepBack:
        action = SliderSingleStepSub;
        break;
    case ScrollMove::StepOn:
        action = SliderSingleStepAdd;
        break;
    case ScrollMove::PageBack:
        action = SliderPageStepSub;
        break;
    case ScrollMove::PageOn:
        action = SliderPageStepAdd;
        break;
    case ScrollMove::ToStart:
        action = SliderToMinimum;
        break;
    case ScrollMove::ToEnd:
        action = SliderToMaximum;
        break;
    case ScrollMove::None:
        QScrollBar::keyPressEvent(event);
        return;
    }
    // The same actions an arrow or a track click triggers, so the change handler runs as for
    // them.
    triggerAction(action);
    event->accept();
}

} // namespace kx
