#include "window/paint_pacer.h"

#include "device/hidlink.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace kx {

PaintPacer::PaintPacer(QWidget *window) : QObject(window), m_window(window) {
    // The repaint manager sends its requests to the top-level widget, which then draws every
    // part of the window that changed.
    window->installEventFilter(this);
    m_due.setSingleShot(true);
    connect(&m_due, &QTimer::timeout, this, [this] {
        // A reply that has reached the device layer waits in a notification to the window: it
        // is taken first, so that a drawing never comes between a reply and the next report.
        QCoreApplication::sendPostedEvents(m_window, HidLink::DeviceNotifyMessage);
        if (m_paused)
            return; // resume() arms the timer again
        if (due())
            deliver();
        else
            schedule();
    });
}

void PaintPacer::schedule() {
    if (!m_active || !m_held || m_paused || m_due.isActive())
        return;
    m_due.start(untilDue());
}

void PaintPacer::pause() {
    m_paused = true;
}

void PaintPacer::resume() {
    if (!m_paused)
        return;
    m_paused = false;
    schedule();
}

std::chrono::milliseconds PaintPacer::interval() const {
    using namespace std::chrono;
    const milliseconds spacing = duration_cast<milliseconds>(4 * m_lastDrawing);
    return std::clamp(spacing, refreshInterval(), std::max(refreshInterval(), milliseconds(250)));
}

std::chrono::milliseconds PaintPacer::refreshInterval() const {
    const QScreen *screen = m_window->screen();
    const double hz = screen && screen->refreshRate() > 1.0 ? screen->refreshRate() : 60.0;
    return std::chrono::milliseconds(
        std::clamp(static_cast<long long>(std::lround(1000.0 / hz)), 4LL, 50LL));
}

void PaintPacer::setActive(bool active) {
    if (active == m_active)
        return;
    m_active = active;
    if (!active) {
        m_due.stop();
        m_paused = false;
    }
    if (!active && m_held) {
        m_held = false;
        QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest),
                                    Qt::LowEventPriority);
    }
}

bool PaintPacer::due() const {
    return m_held && untilDue().count() == 0;
}

std::chrono::milliseconds PaintPacer::untilDue() const {
    if (!m_held || !m_sinceDrawn.isValid())
        return std::chrono::milliseconds(0);
    const auto left = interval() - std::chrono::milliseconds(m_sinceDrawn.elapsed());
    return std::max(left, std::chrono::milliseconds(0));
}

void PaintPacer::deliver() {
    if (!m_held)
        return;
    m_held = false;
    m_delivering = true;
    QElapsedTimer drawing;
    drawing.start();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(m_window, &request);
    m_lastDrawing = std::chrono::microseconds(drawing.nsecsElapsed() / 1000);
    m_delivering = false;
}

bool PaintPacer::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_window || event->type() != QEvent::UpdateRequest)
        return false;
    if (m_active && !m_delivering) {
        // The changed parts stay marked in the window; the request is made again by deliver().
        m_held = true;
        schedule();
        return true;
    }
    m_sinceDrawn.start();
    return false;
}

} // namespace kx
