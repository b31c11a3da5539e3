#include "window/launcher_progress.h"

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <optional>

#ifdef KX_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>
#endif

namespace kx {

namespace {

constexpr double MinChange = 0.005;
constexpr qint64 MinIntervalMs = 100;

QString appUriOf(const QString &desktopId) {
    QString id = desktopId.isEmpty() ? QGuiApplication::desktopFileName() : desktopId;
    if (id.isEmpty())
        id = QStringLiteral("org.kxcontrol.kxcontrol");
    return QStringLiteral("application://%1.desktop").arg(id);
}

} // namespace

#ifdef KX_HAVE_DBUS
struct LauncherProgress::Bus {
    std::optional<QDBusConnection> connection; // empty until first use: the session bus
    QDBusConnection &get() {
        if (!connection)
            connection = QDBusConnection::sessionBus();
        return *connection;
    }
};
#else
struct LauncherProgress::Bus {};
#endif

LauncherProgress::LauncherProgress(const QString &desktopId)
    : m_bus(std::make_unique<Bus>()), m_appUri(appUriOf(desktopId)) {}

LauncherProgress::LauncherProgress(const QDBusConnection &connection, const QString &desktopId)
    : LauncherProgress(desktopId) {
#ifdef KX_HAVE_DBUS
    m_bus->connection = connection;
#else
    Q_UNUSED(connection);
#endif
}

LauncherProgress::~LauncherProgress() {
    hide();
}

QString LauncherProgress::objectPath() {
    return QStringLiteral("/org/kxcontrol/kxcontrol/LauncherEntry");
}

void LauncherProgress::show(double fraction) {
    fraction = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0);
    if (m_visible) {
        if (fraction == m_fraction)
            return;
        const bool end = fraction == 1.0;
        if (!end &&
            (std::abs(fraction - m_fraction) < MinChange || m_sinceSent.elapsed() < MinIntervalMs))
            return;
    }
    send(fraction, true);
}

void LauncherProgress::hide() {
    if (m_visible)
        send(0.0, false);
}

bool LauncherProgress::send(double fraction, bool visible) {
    m_visible = visible;
    m_fraction = visible ? fraction : -1;
    m_sinceSent.start();
#ifdef KX_HAVE_DBUS
    QDBusConnection &bus = m_bus->get();
    if (!bus.isConnected())
        return false;
    QDBusMessage signal = QDBusMessage::createSignal(
        objectPath(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
        QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), fraction);
    properties.insert(QStringLiteral("progress-visible"), visible);
    signal << m_appUri << properties;
    if (!bus.send(signal))
        return false;
    ++m_sent;
    return true;
#else
    Q_UNUSED(fraction);
    return false;
#endif
}

} // namespace kx
