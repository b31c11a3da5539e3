#include "window/group_frame.h"

#include <QPaintEvent>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

namespace kx {

GroupFrame::GroupFrame(const QString &title, QWidget *parent) : QGroupBox(title, parent) {}

void GroupFrame::paintEvent(QPaintEvent *event) {
    // What QGroupBox::paintEvent draws, once for each band of the area to paint.
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect area = event->rect();
    for (int top = area.top(); top <= area.bottom(); top += BandLines) {
        painter.setClipRegion(event->region() & QRect(area.left(), top, area.width(), BandLines));
        painter.drawComplexControl(QStyle::CC_GroupBox, option);
    }
}

} // namespace kx
