// Windows: Ctrl+C and Ctrl+Break in the console as the events SIGINT would be. The console
// calls the handler on a thread of its own; it counts the interrupt, posts the event to the
// watch's thread and returns at once, telling the console that the event is taken care of.
// Windows has no window-size signal: resized() is not emitted, and the progress line keeps
// the console's width from the start.
#include "cli/signal_watch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <csignal>
#include <windows.h>

namespace kx::cli {

namespace {

std::atomic<SignalWatch *> current{nullptr};
std::atomic<int> caughtInterrupts{0};
std::atomic<int> lastInterrupt{0};

BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE; // closing the console, logging off: the default, the process ends
    SignalWatch *watch = current.load();
    QCoreApplication *app = QCoreApplication::instance();
    if (!watch || !app)
        return FALSE;
    lastInterrupt.store(SIGINT);
    caughtInterrupts.fetch_add(1);
    // Delivered through the application, whose thread is the watch's: there the watch is
    // looked for again, since it may have been destroyed meanwhile.
    QMetaObject::invokeMethod(
        app,
        [watch] {
            if (current.load() == watch)
                emit watch->arrived(SIGINT);
        },
        Qt::QueuedConnection);
    return TRUE;
}

} // namespace

SignalWatch::SignalWatch(QObject *parent) : QObject(parent) {
    SignalWatch *none = nullptr;
    if (!current.compare_exchange_strong(none, this))
        return;
    if (!SetConsoleCtrlHandler(onConsoleEvent, TRUE)) {
        current.store(nullptr);
        return;
    }
    m_active = true;
}

SignalWatch::~SignalWatch() {
    if (!m_active)
        return;
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    current.store(nullptr);
}

int SignalWatch::caught() {
    return caughtInterrupts.load();
}

int SignalWatch::lastCaught() {
    return lastInterrupt.load();
}

} // namespace kx::cli
