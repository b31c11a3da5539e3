#include "runner/limit_timer.h"

namespace kx {

LimitTimer::LimitTimer(QObject *parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LimitTimer::fired);
}

void LimitTimer::start(int ms) {
    m_interval = ms;
    m_clock.start();
    m_timer.start(ms);
}

void LimitTimer::fired() {
    const qint64 passed = m_clock.elapsed();
    if (passed < m_interval) {
        m_timer.start(static_cast<int>(m_interval - passed));
        return;
    }
    emit timeout();
}

} // namespace kx
