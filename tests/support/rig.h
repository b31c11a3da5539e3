// A window on an emulated device, for window-level tests.
#pragma once

#include "device/emulated_transport.h"
#include "device/hidlink.h"
#include "shell/mainform.h"

#include <QApplication>
#include <QByteArray>
#include <QMessageBox>
#include <QPushButton>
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
    // An input report from the controller, as if it had answered.
    void reply(quint8 code) {
        QByteArray data(8, '\0');
        data[0] = static_cast<char>(code);
        transport->inject(device, data);
    }
};

// Answers the next modal window (dialog or message box) by calling handle with it. Tests use
// it to drive real dialogs: the callback reads what is shown and clicks or types the answer.
class ModalAnswerer : public QObject {
public:
    explicit ModalAnswerer(std::function<void(QWidget *)> handle, int timeoutMs = 10000)
        : m_handle(std::move(handle)) {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this, timeoutMs] {
            m_waited += 20;
            if (QWidget *modal = QApplication::activeModalWidget()) {
                m_timer.stop();
                m_answered = true;
                m_handle(modal);
            } else if (m_waited > timeoutMs) {
                m_timer.stop();
            }
        });
        m_timer.start();
    }
    bool answered() const { return m_answered; }

private:
    std::function<void(QWidget *)> m_handle;
    QTimer m_timer;
    int m_waited = 0;
    bool m_answered = false;
};

// Closes every modal window that shows up while it lives, and keeps its title and text: for
// the stretches of a test where no modal window is expected, so that one shown by mistake
// fails the test at once instead of waiting for an answer that never comes.
class UnexpectedModals : public QObject {
public:
    UnexpectedModals() {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                QString text = modal->windowTitle();
                if (auto *box = qobject_cast<QMessageBox *>(modal))
                    text += QStringLiteral(": ") + box->text();
                seen << text;
                modal->close();
            }
        });
        m_timer.start();
    }
    QStringList seen;

private:
    QTimer m_timer;
};

} // namespace kxtest
