// Draws a window at most once per screen refresh while it is busy with the device. A program
// run against a controller that answers at once takes steps far faster than a screen shows
// them, and a repaint of the window after every step would then cost more than the step.
// Where drawing is slow (a remote display, software rendering), the drawings are spaced
// further apart, so that they take at most a quarter of the time.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>

class QWidget;

namespace kx {

class PaintPacer : public QObject {
public:
    // Paces the top-level window.
    explicit PaintPacer(QWidget *window);

    // While active, a repaint the window asks for is held and drawn once its interval since
    // the last drawing has passed (by a timer of the pacer's own, or by deliver()); once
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

    // While paused, the pacer's timer draws nothing: from a reply until the report it lets go
    // out, drawing would hold the command back. resume() lets a held repaint be drawn when due.
    void pause();
    void resume();
    bool paused() const { return m_paused; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Arms the timer for a held repaint, unless it is armed already or drawing is paused.
    void schedule();

    QWidget *m_window;
    QTimer m_due; // draws a held repaint when it is due
    bool m_paused = false;
    bool m_active = false;
    bool m_held = false;
    bool m_delivering = false;
    QElapsedTimer m_sinceDrawn;                 // invalid until the first drawing seen
    std::chrono::microseconds m_lastDrawing{0}; // how long the last drawing by deliver() took
};

} // namespace kx
