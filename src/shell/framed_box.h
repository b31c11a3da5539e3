// A multi-line text box whose frame stays whole at every scale of the display. At a fractional
// scale (1.25, 1.5) the text area, a child widget filled with the box's base colour, is rounded
// out to whole device pixels and painted over the frame's inner lines, which the style draws
// straddling the box's edge. Here the text area keeps one pixel clear of the frame on each side,
// and the box fills that margin with the base colour itself, under the frame.
#pragma once

#include <QPlainTextEdit>

namespace kx {

class FramedTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit FramedTextBox(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
};

} // namespace kx
