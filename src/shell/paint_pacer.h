// Draws a window at most once per screen refresh while it is busy with the device. A program
// run against a controller that answers at once takes steps far faster than a screen shows
// them, and a repaint of the window after every step would then cost more than the step.
// Where drawing is slow (a remote display, software rendering), the drawings are spaced
// further apart, so that they take at most a quarter of the time.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <chrono>

class QWidget;

namespace kx {

class PaintPacer : public QObject {
public:
    // Paces the top-level window.
    explicit PaintPacer(QWidget *window);

    // While active, a repaint the window asks for is held until deliver() draws it; once
    // inactive again, a held repaint goes to the window's event queue, so its last state is
    // drawn.
    void setActive(bool active);
    bool active() const { return m_active; }
    // A repaint is waiting to be drawn.
    bool held() const { return m_held; }
    // The refresh interval of the window's screen.
    std::chrono::milliseconds refreshInterval() const;
    // The shortest time from one drawing to the next while active: the refresh interval, or four
    // times the last drawing's duration when that is longer (at most a quarter of a second).
    std::chrono::milliseconds interval() const;

    // A repaint is held and its interval since the last drawing has passed.
    bool due() const;
    // Time until a held repaint is due; zero when it is due, or when nothing is held.
    std::chrono::milliseconds untilDue() const;
    // Draws the window now if a repaint is held.
    void deliver();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    bool m_active = false;
    bool m_held = false;
    bool m_delivering = false;
    QElapsedTimer m_sinceDrawn;                 // invalid until the first drawing seen
    std::chrono::microseconds m_lastDrawing{0}; // how long the last drawing by deliver() took
};

} // namespace kx
