// A window on an emulated controller whose run or upload meets the faults of a plan, with what
// the checks of every fault need: message boxes answered and recorded, the window's
// responsiveness measured while the command runs, the temporary program file seen.
#pragma once

#include "program/program_text.h"
#include "support/rig.h"
#include "window/text_box.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>

namespace kxtest {

enum class Command { Run, Upload };

inline QString programOf(const QStringList &steps) {
    QStringList lines{kx::ProgramTitleLine, kx::ProgramHeadingLine};
    lines += steps;
    return lines.join(QStringLiteral("\r\n"));
}

// Closes every message box with an OK button that shows up and keeps its text. Questions,
// which have no OK button, are left to their answers (tests/support/answers.h).
using BoxCloser = MessageBoxCatcher;

// Ticks every 10 ms while it lives and keeps the longest time between two ticks: how long the
// window went without handling its events.
class Heartbeat : public QObject {
public:
    Heartbeat() {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { maxGapMs = std::max(maxGapMs, m_clock.restart()); });
        m_clock.start();
        m_timer.start();
    }
    qint64 maxGapMs = 0;

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
};

// The files, devices, sockets and pipes this process holds open. The toolkit's event-loop
// wake-up handles (eventfd), which come and go with its helper threads, are left out.
// Linux's /proc tells them; Windows has no such list, and there the list stays empty.
inline QStringList openHandles() {
    QStringList out;
#ifdef Q_OS_WIN
    return out;
#endif
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &e : fds.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        const QString target = QFileInfo(fds.filePath(e)).symLinkTarget();
        if (!target.contains(QLatin1String("anon_inode:[eventfd]")))
            out << target;
    }
    out.sort();
    return out;
}
inline QStringList threadNames() {
    QStringList out;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &t : tasks.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(t) + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            out << QString::fromLatin1(comm.readAll().trimmed());
    }
    out.sort();
    return out;
}
// Threads other than the idle workers that the toolkit's global thread pool keeps for a while.
inline qsizetype threadCount() {
    return threadNames().size() - threadNames().count(QStringLiteral("Thread (pooled)"));
}

// Counts the read notifications that reach the window.
class ReadCounter : public QObject {
public:
    int reads = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == HidLink::DeviceNotifyMessage &&
            static_cast<HidLink::DeviceNotifyEvent *>(e)->wParam() == HidLink::CodeRead)
            ++reads;
        return false;
    }
};

struct FaultRig : Rig {
    explicit FaultRig(std::chrono::milliseconds grace = std::chrono::milliseconds(200)) {
        form->replyLimits.secondsScale = 0.001;
        form->replyLimits.grace = grace;
        form->installEventFilter(&readCounter);
        QObject::connect(transport, &kx::EmulatedTransport::frameWritten, form.get(),
                         [this](const QString &, const QByteArray &) {
                             if (fileName.isEmpty())
                                 fileName = form->programFileName();
                         });
    }
    void setProgram(const QString &text) { kx::setTextOf(form->prg, text); }
    QString programText() const { return kx::textOf(form->prg); }

    // Runs the command and returns once it is over, with its wall time and the longest pause
    // of the window's event handling in between.
    void start(Command c) {
        framesBefore = static_cast<int>(frames().size());
        fileName.clear();
        Heartbeat beat;
        QElapsedTimer clock;
        clock.start();
        if (c == Command::Run)
            form->Command6->click();
        else
            form->ucf->trigger();
        ended = waitForCommandEnd();
        elapsedMs = clock.elapsed();
        maxGapMs = beat.maxGapMs;
    }
    QList<QByteArray> sent() const { return frames().mid(framesBefore); }

    // The idle look with the controller attached, the busy look of a detached one.
    bool lookMatchesConnection() const {
        if (transport->isPlugged(device))
            return form->cstat == 1 && form->Command6->isEnabled() && form->rn->isEnabled() &&
                   form->pgc->isEnabled() && !form->stp->isEnabled();
        return form->cstat == 0 && !form->Command6->isEnabled() && !form->rn->isEnabled() &&
               !form->pgc->isEnabled() && form->stp->isEnabled();
    }

    ReadCounter readCounter;
    int framesBefore = 0;
    QString fileName;   // the temporary program file seen during the command
    bool ended = false; // the last command ended within the wait's limit
    qint64 elapsedMs = 0;
    qint64 maxGapMs = 0;
};

} // namespace kxtest
