// SIGINT and SIGTERM as events of the event loop. The handler only writes the signal's number
// into a pipe (the self-pipe); a socket notifier on the other end emits arrived() from the
// event loop, where the work is done.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace kx::cli {

class SignalWatch final : public QObject {
    Q_OBJECT
public:
    // One watch at a time, for SIGINT and SIGTERM. ok() is false where the pipe cannot be had;
    // the signals then keep their default effect.
    explicit SignalWatch(QObject *parent = nullptr);
    ~SignalWatch() override; // gives the signals their default effect back
#ifdef _WIN32
    // Windows: Ctrl+C and Ctrl+Break through the console's handler, arriving as SIGINT.
    bool ok() const {
        return m_active;
    }
#else
    bool ok() const {
        return m_notifier != nullptr;
    }
#endif

signals:
    void arrived(int signal);

private:
#ifdef _WIN32
    bool m_active = false;
#else
    void readPipe();
    QSocketNotifier *m_notifier = nullptr;
#endif
};

} // namespace kx::cli
