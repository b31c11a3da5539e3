#include "cli/signal_watch.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace kx::cli {

namespace {

int pipeFds[2] = {-1, -1};
std::atomic<int> caughtInterrupts{0};
std::atomic<int> lastInterrupt{0};
static_assert(std::atomic<int>::is_always_lock_free,
              "the handler may only touch lock-free atomics");

constexpr int Watched[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH};
constexpr int WatchedCount = sizeof Watched / sizeof Watched[0];
struct sigaction before[WatchedCount];
bool installed[WatchedCount] = {};

extern "C" void onSignal(int signal) {
    // Only async-signal-safe calls: a lock-free count, one byte into the pipe, errno as it was.
    const int saved = errno;
    if (signal != SIGWINCH) {
        lastInterrupt.store(signal, std::memory_order_relaxed);
        caughtInterrupts.fetch_add(1, std::memory_order_relaxed);
    }
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

} // namespace

SignalWatch::SignalWatch(QObject *parent) : QObject(parent) {
    if (pipeFds[0] >= 0 || ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    m_notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalWatch::readPipe);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < WatchedCount; ++i) {
        installed[i] = false;
        if (::sigaction(Watched[i], nullptr, &before[i]) != 0)
            continue;
        if (before[i].sa_handler == SIG_IGN && !(before[i].sa_flags & SA_SIGINFO))
            continue; // ignored by the one who started kxctl: it stays so
        installed[i] = ::sigaction(Watched[i], &action, nullptr) == 0;
    }
}

SignalWatch::~SignalWatch() {
    if (!m_notifier)
        return;
    for (int i = 0; i < WatchedCount; ++i) {
        if (installed[i])
            ::sigaction(Watched[i], &before[i], nullptr);
        installed[i] = false;
    }
    delete m_notifier;
    m_notifier = nullptr;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

int SignalWatch::caught() {
    return caughtInterrupts.load(std::memory_order_relaxed);
}

int SignalWatch::lastCaught() {
    return lastInterrupt.load(std::memory_order_relaxed);
}

void SignalWatch::readPipe() {
    unsigned char bytes[16];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], bytes, sizeof bytes);
        if (n <= 0)
            return; // drained (EAGAIN), or the pipe is gone
        bool resize = false;
        // Every interrupt counts, however many came in one read.
        for (ssize_t i = 0; i < n; ++i) {
            if (bytes[i] == SIGWINCH)
                resize = true;
            else
                emit arrived(bytes[i]);
        }
        if (resize)
            emit resized();
    }
}

} // namespace kx::cli
