// SIGINT, SIGTERM and SIGHUP (taken as SIGTERM: the terminal has gone) as events of the event
// loop, and SIGWINCH (the terminal's size changed). The handler only counts the signal and
// writes its number into a pipe (the self-pipe); a socket notifier on the other end emits
// arrived() or resized() from the event loop, where the work is done. The count is there for
// the send path: an interrupt caught while its byte still waits in the pipe is seen before
// the next report goes out.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace kx::cli {

class SignalWatch final : public QObject {
    Q_OBJECT
public:
    // One watch at a time. ok() is false where the pipe cannot be had; the signals then keep
    // their effect. A signal that was ignored when the watch was made (trap "" INT, nohup) stays
    // ignored: the one who started kxctl asked for that.
    explicit SignalWatch(QObject *parent = nullptr);
    ~SignalWatch() override; // gives each signal back the action it had before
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

    // The interrupting signals (SIGINT, SIGTERM, SIGHUP) the handler has caught so far, whether
    // or not arrived() has told of them yet. Safe to call at any time.
    static int caught();
    // The number of the last of them, 0 before any.
    static int lastCaught();

signals:
    void arrived(int signal);
    void resized();

private:
#ifdef _WIN32
    bool m_active = false;
#else
    void readPipe();
    QSocketNotifier *m_notifier = nullptr;
#endif
};

} // namespace kx::cli
