// A window on an emulated device, for window-level tests.
#pragma once

#include "device/emulated_transport.h"
#include "device/hidlink.h"
#include "support/answers.h"
#include "window/mainform.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace kxtest {

// "00 03 1F" -> the three bytes.
inline QByteArray bytes(const char *hex) {
    return QByteArray::fromHex(QByteArray(hex));
}

inline QString hexOf(const QByteArray &b) {
    return QString::fromLatin1(b.toHex(' ').toUpper());
}

struct Rig {
    // First, so that it outlives the window and every box it shows.
    UnexpectedDialogs unexpected;
    kx::EmulatedTransport *transport = nullptr; // owned by the HID access library
    std::unique_ptr<MainForm> form;
    QString device; // path of the controller, empty when none was plugged

    // A fresh emulated transport, optionally a controller plugged in before the window starts,
    // and the window. With waitIdle the rig returns once the plugged notification was handled.
    explicit Rig(bool plugged = true, bool waitIdle = true, double timeScale = 0.001) {
        auto t = std::make_unique<kx::EmulatedTransport>(timeScale);
        transport = t.get();
        HidLink::installTransport(std::move(t));
        if (plugged)
            device = transport->plug();
        form = std::make_unique<MainForm>();
        if (plugged && waitIdle)
            waitForIdle();
    }
    ~Rig() {
        form.reset();
        HidLink::installTransport(nullptr);
    }

    bool idle() const {
        return form->cstat == 1 && form->rn->isEnabled() && !form->stp->isEnabled();
    }
    void waitForIdle() { QTRY_VERIFY_WITH_TIMEOUT(idle(), 5000); }

    QList<QByteArray> frames() const { return transport->frames(device); }
    QByteArray lastFrame() const {
        const auto f = frames();
        return f.isEmpty() ? QByteArray() : f.last();
    }
    // Waits, in the test's own event loop, until the window's run or upload is over; false when
    // it is not over within timeoutMs, or at once when a box nobody answers is shown meanwhile.
    bool waitForCommandEnd(int timeoutMs = 60000) {
        if (!form->programCommandInProgress())
            return true;
        const qsizetype unexpectedBefore = unexpected.seen.size();
        bool ended = false;
        QEventLoop loop;
        QObject::connect(&form->programEngine(), &kx::ProgramEngine::finished, &loop, [&] {
            ended = true;
            loop.quit();
        });
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        unexpected.waiting = &loop;
        if (unexpected.seen.size() == unexpectedBefore)
            loop.exec();
        unexpected.waiting = nullptr;
        return ended;
    }

    // An input report from the controller, as if it had answered.
    void reply(quint8 code) {
        QByteArray data(8, '\0');
        data[0] = static_cast<char>(code);
        transport->inject(device, data);
    }
};

// Catches every message box with an OK button the moment it is shown (by its show event, with
// no polling timer that could wake the event loop), keeps its text and the time it was shown,
// and answers it with OK once the event loop is back. Questions, which have no OK button, are
// left to their answers (support/answers.h).
class MessageBoxCatcher : public QObject {
public:
    MessageBoxCatcher() { qApp->installEventFilter(this); }
    ~MessageBoxCatcher() override { qApp->removeEventFilter(this); }
    QStringList texts;
    QList<qint64> shownAtMs; // since the catcher was made
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Show)
            return false;
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (!box || !box->button(QMessageBox::Ok) || m_seen.contains(box))
            return false;
        m_seen << box;
        texts << box->text();
        shownAtMs << m_clock.elapsed();
        markAnswered(box);
        QPointer<QMessageBox> shown(box);
        QTimer::singleShot(0, box, [shown] {
            if (!shown)
                return;
            if (QAbstractButton *ok = shown->button(QMessageBox::Ok))
                ok->click();
        });
        return false;
    }

private:
    QList<QPointer<QMessageBox>> m_seen;
    QElapsedTimer m_clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
};

// Answers the next modal window (dialog or message box) by calling handle with it. Tests use
// it to drive real dialogs: the callback reads what is shown and clicks or types the answer.
class ModalAnswerer : public QObject {
public:
    explicit ModalAnswerer(std::function<void(QWidget *)> handle, int timeoutMs = 10000)
        : m_handle(std::move(handle)) {
        ++UnexpectedDialogs::answerers();
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this, timeoutMs] {
            m_waited += 20;
            if (QWidget *modal = QApplication::activeModalWidget()) {
                m_timer.stop();
                disarm();
                m_answered = true;
                m_handle(modal);
            } else if (m_waited > timeoutMs) {
                m_timer.stop();
                disarm();
            }
        });
        m_timer.start();
    }
    ~ModalAnswerer() override { disarm(); }
    bool answered() const { return m_answered; }

private:
    void disarm() {
        if (m_armed)
            --UnexpectedDialogs::answerers();
        m_armed = false;
    }
    bool m_armed = true;
    std::function<void(QWidget *)> m_handle;
    QTimer m_timer;
    int m_waited = 0;
    bool m_answered = false;
};

} // namespace kxtest
