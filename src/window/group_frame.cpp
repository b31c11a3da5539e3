#include "window/group_frame.h"

#include "window/style_pictures.h"

#include <QPaintEvent>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

namespace kx {

GroupFrame::GroupFrame(const QString &title, QWidget *parent) : QGroupBox(title, parent) {}

void GroupFrame::paintEvent(QPaintEvent *event) {
    // Fusion's frame picture, read once without the image-format plugins.
    static const bool pictureCached = cacheFramePicture();
    Q_UNUSED(pictureCached);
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
