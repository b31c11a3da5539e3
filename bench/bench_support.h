// What the benchmarks share: a window on an emulated controller, clocks, memory figures of the
// process, order statistics and a plain table printer.
#pragma once

#include "device/emulated_transport.h"
#include "device/hidlink.h"
#include "program/program_text.h"
#include "support/dialog_text.h"
#include "window/mainform.h"
#include "window/text_box.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kxbench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// True when the command line holds flag (for example "--quick").
// Processor time of the whole process so far, every thread.
inline double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

inline bool hasFlag(int argc, char **argv, const char *flag) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0)
            return true;
    return false;
}

// The value after "--name", or fallback.
inline double flagValue(int argc, char **argv, const char *name, double fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atof(argv[i + 1]);
    return fallback;
}

// Benchmarks draw no real screen; the window is shown on the offscreen platform.
inline void useOffscreenPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
inline long statusKb(const char *field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}
inline double rssMb() {
    return statusKb("VmRSS") / 1024.0;
}
inline double peakMb() {
    return statusKb("VmHWM") / 1024.0;
}
// Starts a new peak: from now on VmHWM counts from the present resident size.
inline bool resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// The q-quantile (0..1) of values, nearest rank.
inline double quantile(std::vector<double> values, double q) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(rank, values.size() - 1)];
}
inline double median(std::vector<double> values) {
    return quantile(std::move(values), 0.5);
}

// A program of title, heading and n step lines; the steps vary so that every field is decoded.
inline QString programText(int steps) {
    QStringList lines{kx::ProgramTitleLine, kx::ProgramHeadingLine};
    lines.reserve(steps + 2);
    static const char *const masks[] = {"1111", "1010", "0001", "0110"};
    for (int i = 1; i <= steps; ++i)
        lines << QStringLiteral("%1  :   %2       :    %3  :   %4 :   %5   :  %6")
                     .arg(i, 3, 10, QLatin1Char('0'))
                     .arg(1 + i % 4)
                     .arg(1 + i % 45, 2, 10, QLatin1Char('0'))
                     .arg(i % 2)
                     .arg(1 + i % 40, 2, 10, QLatin1Char('0'))
                     .arg(QLatin1String(masks[i % 4]));
    return lines.join(QStringLiteral("\r\n"));
}

// Clicks "Run File" and returns once the run is over; the benchmark waits in an event loop of
// its own, as the operator's desktop would go on handling events.
inline void runToEnd(MainForm &form) {
    QEventLoop loop;
    QObject::connect(&form.programEngine(), &kx::ProgramEngine::finished, &loop, &QEventLoop::quit);
    form.Command6->click();
    if (form.programCommandInProgress())
        loop.exec();
}

// Ends the benchmark at once, with what it shows, when a modal box or dialog other than a file
// dialog (which bench_files answers) comes up: nothing in a benchmark answers one, and the
// benchmark would otherwise wait on it until its time-out.
class UnexpectedDialogs : public QObject {
public:
    UnexpectedDialogs() { qApp->installEventFilter(this); }
    ~UnexpectedDialogs() override { qApp->removeEventFilter(this); }
    UnexpectedDialogs(const UnexpectedDialogs &) = delete;
    UnexpectedDialogs &operator=(const UnexpectedDialogs &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Show)
            return false;
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (!dialog || !dialog->isWindow() || !dialog->isModal() ||
            qobject_cast<QFileDialog *>(dialog))
            return false;
        const QString what = kxtest::describeDialog(dialog);
        std::fprintf(stderr, "benchmark: unexpected modal window: %s\n", qPrintable(what));
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(1);
    }
};

// The real window on an emulated controller that answers after its steps' seconds times
// timeScale (0: at once). The window is shown, as an operator would see it.
struct Bench {
    UnexpectedDialogs unexpected;
    kx::EmulatedTransport *transport = nullptr; // owned by the HID access library
    std::unique_ptr<MainForm> form;
    QString device;

    // before runs with the new transport before the library or the window sees it, so that a
    // benchmark's own connections come first.
    explicit Bench(double timeScale,
                   const std::function<void(kx::EmulatedTransport *)> &before = {}) {
        auto t = std::make_unique<kx::EmulatedTransport>(timeScale);
        transport = t.get();
        if (before)
            before(transport);
        HidLink::installTransport(std::move(t));
        device = transport->plug();
        remakeWindow();
        // The emulated device's own record of reports is the benchmark's instrument, not the
        // program's memory: it is emptied after every report.
        QObject::connect(transport, &kx::EmulatedTransport::frameWritten, transport,
                         [this](const QString &path, const QByteArray &) {
                             transport->clearFrames(path);
                             transport->model(path)->clearReceived();
                         });
    }
    ~Bench() {
        form.reset();
        HidLink::installTransport(nullptr);
    }
    Bench(const Bench &) = delete;
    Bench &operator=(const Bench &) = delete;

    // Replaces the window by a new one (the first time, makes it), shown and with the
    // controller attached.
    void remakeWindow() {
        form.reset();
        form = std::make_unique<MainForm>();
        form->show();
        const auto start = Clock::now();
        while (!form->rn->isEnabled() && secondsSince(start) < 5)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!form->rn->isEnabled()) {
            std::fprintf(stderr, "the window did not see the emulated controller\n");
            std::exit(1);
        }
    }

    void setProgram(const QString &text) { kx::setTextOf(form->prg, text); }
    QString program() const { return kx::textOf(form->prg); }
};

// A table with a header row, printed with columns padded to their widest cell.
class Table {
public:
    explicit Table(std::vector<std::string> header) { m_rows.push_back(std::move(header)); }
    void add(std::vector<std::string> row) { m_rows.push_back(std::move(row)); }
    void print(const char *title) const {
        std::vector<std::size_t> width;
        for (const auto &r : m_rows)
            for (std::size_t i = 0; i < r.size(); ++i) {
                width.resize(std::max(width.size(), r.size()));
                width[i] = std::max(width[i], r[i].size());
            }
        std::printf("\n%s\n", title);
        for (std::size_t n = 0; n < m_rows.size(); ++n) {
            std::printf("|");
            for (std::size_t i = 0; i < m_rows[n].size(); ++i)
                std::printf(" %*s |", static_cast<int>(width[i]), m_rows[n][i].c_str());
            std::printf("\n");
            if (n == 0) {
                std::printf("|");
                for (std::size_t i = 0; i < width.size(); ++i)
                    std::printf("%s|", std::string(width[i] + 2, '-').c_str());
                std::printf("\n");
            }
        }
        std::fflush(stdout);
    }

private:
    std::vector<std::vector<std::string>> m_rows;
};

inline std::string fmt(double v, int decimals = 1) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

} // namespace kxbench
