// What the start-up probes do once their window is shown: note the monotonic clock when the
// event loop has processed the first event queued behind the show, and again when the window's
// first paint is over; then print both, each with the resident size then, and end.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace kxbench {

class StartupProbe : public QObject {
public:
    explicit StartupProbe(QWidget *window) {
        window->installEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            m_firstEvent = now();
            m_firstEventRssKb = rssKb();
            finishIfDone();
        });
        // A window that is never painted still ends the probe, with -1 for the paint.
        QTimer::singleShot(5000, this, [this] {
            m_painted = m_painted ? m_painted : -1;
            finishIfDone();
        });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint && !m_paintSeen) {
            m_paintSeen = true;
            // The children are painted in the same pass; the next posted event comes after it.
            QTimer::singleShot(0, this, [this] {
                m_painted = now();
                finishIfDone();
            });
        }
        return false;
    }

private:
    static long long now() {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
    }
    // Not inlined: bench_startup --instructions has callgrind dump its count before each call.
    Q_NEVER_INLINE static long rssKb() {
        QFile f(QStringLiteral("/proc/self/status"));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n'))
                if (line.startsWith("VmRSS:"))
                    return line.mid(6).trimmed().split(' ').value(0).toLong();
        return -1;
    }
    void finishIfDone() {
        if (m_firstEvent == 0 || m_painted == 0 || m_done)
            return;
        m_done = true;
        std::printf("%lld %ld %lld %ld\n", m_firstEvent, m_firstEventRssKb, m_painted, rssKb());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    long long m_firstEvent = 0;
    long m_firstEventRssKb = -1;
    long long m_painted = 0;
    bool m_paintSeen = false;
    bool m_done = false;
};

} // namespace kxbench
