// A multi-line text box whose frame stays whole at every scale of the display. At a fractional
// scale (1.25, 1.5) a box can start in the middle of a device pixel. Two things then eat its
// frame: the text area, a child widget that fills itself with the base colour, is rounded out
// to whole device pixels and covers the frame's inner lines; and the frame's lines, one device
// pixel thin, fall on the pixel row the box's own clip leaves out. Here the text area draws
// only the text, the box fills its inside itself, and the frame is drawn moved onto the whole
// device pixels the box covers.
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
