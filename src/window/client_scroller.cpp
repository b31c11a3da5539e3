#include "window/client_scroller.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>

namespace kx {

namespace {

// However small the screen, the view keeps room for a control or two.
constexpr int LeastRoom = 120;

} // namespace

ClientScroller::ClientScroller(QWidget *client, QMainWindow *window)
    : QScrollArea(window), m_window(window) {
    setObjectName(QStringLiteral("clientScroller"));
    // No frame, no focus of its own: where the client fits, the view is the client and nothing
    // else, in the Tab order too.
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setAccessibleName(tr("Scroll the window up and down"));
    horizontalScrollBar()->setAccessibleName(tr("Scroll the window left and right"));
    setWidget(client);
    // A control that takes the focus (by Tab, its key, a click, the program) is brought into
    // view; QScrollArea does it by itself only for Tab.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && widget() && widget()->isAncestorOf(now))
            ensureWidgetVisible(now);
    });
    window->installEventFilter(this);
}

QSize ClientScroller::sizeHint() const {
    const QSize full = widget() ? widget()->size() : QSize(0, 0);
    if (!m_room.isValid())
        return full;
    // Where one side is cut, its scroll bar takes room from the other, which may then be cut too.
    const int vbar = verticalScrollBar()->sizeHint().width();
    const int hbar = horizontalScrollBar()->sizeHint().height();
    bool needV = full.height() > m_room.height();
    bool needH = full.width() + (needV ? vbar : 0) > m_room.width();
    needV = full.height() + (needH ? hbar : 0) > m_room.height();
    needH = full.width() + (needV ? vbar : 0) > m_room.width();
    return QSize(full.width() + (needV ? vbar : 0), full.height() + (needH ? hbar : 0))
        .boundedTo(m_room);
}

QSize ClientScroller::minimumSizeHint() const {
    return sizeHint().boundedTo(QSize(LeastRoom, LeastRoom));
}

bool ClientScroller::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window) {
        if (event->type() == QEvent::Show)
            fit(true);
        else if (event->type() == QEvent::Move)
            fit(false); // a window manager's frame is known once it has placed the window
    }
    return QScrollArea::eventFilter(watched, event);
}

void ClientScroller::watchScreen() {
    QWindow *handle = m_window->windowHandle();
    if (handle && !m_watchingHandle) {
        m_watchingHandle = true;
        connect(handle, &QWindow::screenChanged, this, [this] { fit(true); });
    }
    QScreen *screen = m_window->screen();
    if (screen == m_screen)
        return;
    disconnect(m_screenArea);
    m_screen = screen;
    if (screen)
        m_screenArea =
            connect(screen, &QScreen::availableGeometryChanged, this, [this] { fit(true); });
}

void ClientScroller::fit(bool place) {
    watchScreen();
    if (!m_screen || !widget())
        return;
    const QRect area = m_screen->availableGeometry();
    QMargins frame;
    if (const QWindow *handle = m_window->windowHandle())
        frame = handle->frameMargins();
    // What the window holds besides the view (menu bar, status bar), as it is laid out now.
    const QSize others = m_window->size() - size();
    const QSize room =
        area.size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom()) - others;
    const QSize full = widget()->size();
    const bool fits = full.width() <= room.width() && full.height() <= room.height();
    const QSize limit = fits ? QSize() : room.expandedTo(QSize(LeastRoom, LeastRoom));
    if (limit != m_room) {
        m_room = limit;
        updateGeometry();
        QLayout *layout = m_window->layout();
        if (!m_room.isValid()) {
            // Whole: the window is fixed to its designed size again, applied before it is drawn.
            m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            layout->setSizeConstraint(QLayout::SetFixedSize);
            layout->activate();
        } else {
            // Cut: as large as the room, and smaller at the operator's hand, for room the screen
            // does not tell of (a panel on a Wayland desktop, which Qt cannot see there).
            layout->setSizeConstraint(QLayout::SetDefaultConstraint);
            layout->invalidate();
            layout->activate();
            const QSize cut = layout->totalSizeHint();
            m_window->setMinimumSize(layout->totalMinimumSize());
            m_window->setMaximumSize(cut);
            m_window->resize(cut);
        }
    }
    if (!place || !m_room.isValid())
        return;
    // Cut to the screen's area, the window is also placed inside it, frame and all.
    const QRect outer = m_window->frameGeometry();
    QPoint topLeft = outer.topLeft();
    topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - outer.width())));
    topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - outer.height())));
    if (topLeft != outer.topLeft())
        m_window->move(topLeft);
}

} // namespace kx
