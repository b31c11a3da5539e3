// The window's client area in a view that scrolls it where the screen cannot show it whole (a
// small screen, a large display scale). The client keeps its designed size and every control
// its place inside it. Where the screen's available area holds the whole window, the view is
// exactly the client's size and shows no scroll bars: the window looks as designed. Where it
// does not, the window takes what the area leaves (and the operator may make it smaller), the
// view scrolls, and a control that takes the focus out of view is scrolled into view.
#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QScrollArea>

class QMainWindow;
class QScreen;

namespace kx {

class ClientScroller : public QScrollArea {
    Q_OBJECT
public:
    // Takes client (of a fixed size) as its widget; window is the main window it is the central
    // widget of, whose size follows the view's: its layout fixes it to its size hint while the
    // whole client fits.
    ClientScroller(QWidget *client, QMainWindow *window);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The room the window's screen leaves for the view, once the window is shown: invalid
    // while the window has not been shown or the whole client fits.
    QSize room() const { return m_room; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Works out the room again from the window's screen, its frame and the window's other
    // parts, and places the window inside the screen's area when it had to be cut.
    void fit(bool place);
    void watchScreen();

    QMainWindow *m_window;
    QSize m_room; // invalid: no limit
    QPointer<QScreen> m_screen;
    QMetaObject::Connection m_screenArea;
    bool m_watchingHandle = false;
};

} // namespace kx
