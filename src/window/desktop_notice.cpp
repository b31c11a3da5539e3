#include "window/desktop_notice.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#ifdef KX_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace kx {

DesktopNotice::DesktopNotice(QWidget *window) : QObject(window), m_window(window) {}

bool DesktopNotice::tell(const QString &summary, const QString &body) {
    if (!m_window || m_window->isActiveWindow())
        return false;
    // The task bar marks the window until it is used again.
    QApplication::alert(m_window, 0);
#ifndef KX_HAVE_DBUS
    // Without D-Bus (Windows) the task bar's mark is the whole notice.
    Q_UNUSED(summary);
    Q_UNUSED(body);
#else
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return true;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QString desktopId = QGuiApplication::desktopFileName();
    QVariantMap hints;
    if (!desktopId.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), desktopId);
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1))); // normal
    call << QCoreApplication::applicationName() << m_lastId
         << (desktopId.isEmpty() ? QStringLiteral("dialog-information") : desktopId) << summary
         << body << QStringList() << hints << qint32(-1);
    ++m_sent;
    // Sent without waiting: the answer (the notification's number, or an error where nobody
    // listens) comes later, or never.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<quint32> reply = *w;
        if (reply.isValid())
            m_lastId = reply.value();
        w->deleteLater();
    });
#endif
    return true;
}

} // namespace kx
