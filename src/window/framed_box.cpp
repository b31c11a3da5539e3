#include "framed_box.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace kx {

FramedTextBox::FramedTextBox(QWidget *parent) : QPlainTextEdit(parent) {
    viewport()->setAutoFillBackground(false);
}

bool FramedTextBox::event(QEvent *event) {
    if (event->type() != QEvent::Paint)
        return QPlainTextEdit::event(event);
    QPainter painter(this);
    painter.fillRect(rect(), palette().brush(QPalette::Base));
    // The window's backing store starts on a whole device pixel; the box's clip starts on the
    // one its origin rounds to. The frame is drawn from there.
    const qreal dpr = devicePixelRatioF();
    const QPointF origin = QPointF(mapTo(window(), QPoint(0, 0))) * dpr;
    painter.translate((std::round(origin.x()) - origin.x()) / dpr,
                      (std::round(origin.y()) - origin.y()) / dpr);
    drawFrame(&painter);
    return true;
}

} // namespace kx
