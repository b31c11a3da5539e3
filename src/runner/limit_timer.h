// A single-shot time limit that never ends before its time: timeout() comes once the interval
// has passed on the monotonic clock. A precise QTimer can still wake a little early on some
// platforms (Windows' timers, a millisecond or more under Wine); such a wake-up waits the rest.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace kx {

class LimitTimer final : public QObject {
    Q_OBJECT
public:
    explicit LimitTimer(QObject *parent = nullptr);
    void start(int ms);
    void stop() { m_timer.stop(); }
    bool isActive() const { return m_timer.isActive(); }
    // The whole limit given to start(), also while the rest of it is waited.
    int interval() const { return m_interval; }

signals:
    void timeout();

private:
    void fired();

    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_interval = 0;
};

} // namespace kx
