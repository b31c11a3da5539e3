// Tells the operator that a run or an upload has ended while the window is not the one in use:
// a desktop notification (org.freedesktop.Notifications on the session bus) and the window's
// urgency hint, which the task bar shows until the window is used again. Nothing is told while
// the window is active. Where there is no session bus, no notification service, or the program
// was built without Qt D-Bus, the notification goes nowhere and nothing waits for it: the call
// is sent without waiting for its answer.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace kx {

class DesktopNotice : public QObject {
    Q_OBJECT
public:
    // window is the one whose activity counts and whose urgency hint is set.
    explicit DesktopNotice(QWidget *window);

    // Tells summary and body unless the window is active. True when it was told.
    bool tell(const QString &summary, const QString &body);

    // Notifications sent so far.
    int sent() const { return m_sent; }

private:
    QWidget *m_window;
    quint32 m_lastId = 0; // the notification last shown, replaced by the next one
    int m_sent = 0;
};

} // namespace kx
