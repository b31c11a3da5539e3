#include "framed_box.h"

#include <QPaintEvent>
#include <QPainter>

namespace kx {

FramedTextBox::FramedTextBox(QWidget *parent) : QPlainTextEdit(parent) {
    setViewportMargins(1, 1, 1, 1);
}

bool FramedTextBox::event(QEvent *event) {
    if (event->type() == QEvent::Paint) {
        // The box's own paint draws the frame; the margin round the text area goes under it.
        QPainter painter(this);
        painter.fillRect(contentsRect(), palette().brush(QPalette::Base));
    }
    return QPlainTextEdit::event(event);
}

} // namespace kx
