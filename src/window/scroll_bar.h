// The settings panel's horizontal scroll bar. QScrollBar inverts its keys so that a vertical
// bar's Up moves towards the top; on a horizontal bar that turned Left and Right round. Here
// every key moves the bar the way horizontalScrollMove says, by the bar's own steps.
#pragma once

#include <QScrollBar>

namespace kx {

class ScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit ScrollBar(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // With the focus, a focus frame around the bar: not every style draws one on a scroll bar
    // (Fusion draws none), and a keyboard user must see where the arrow keys go.
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

} // namespace kx
