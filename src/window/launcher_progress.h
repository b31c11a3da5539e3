// The run's progress where the desktop shows it: GNOME's docks and KDE's task manager read it
// from the launcher-entry signal on the session bus (com.canonical.Unity.LauncherEntry). Where
// there is no session bus, or the program was built without Qt D-Bus, nothing is sent, and
// where nobody listens the signal goes nowhere.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <memory>

class QDBusConnection;

namespace kx {

class LauncherProgress {
public:
    // Sends on the session bus, connected on first use, for the desktop entry desktopId
    // ("org.kxcontrol.kxcontrol"); an empty id takes the application's desktop file name.
    explicit LauncherProgress(const QString &desktopId = QString());
    // Sends on the given connection instead.
    LauncherProgress(const QDBusConnection &connection, const QString &desktopId);
    ~LauncherProgress();
    LauncherProgress(const LauncherProgress &) = delete;
    LauncherProgress &operator=(const LauncherProgress &) = delete;

    // Shows a fraction (0 to 1) done. Sent when it has moved by half a percent or more and a
    // tenth of a second has passed since the last one, so that a fast run sends little.
    void show(double fraction);
    // Takes the progress away again.
    void hide();

    // The application URI the signal names, and the object path it comes from.
    QString appUri() const { return m_appUri; }
    static QString objectPath();
    // Signals sent so far.
    int sent() const { return m_sent; }
    // Whether the progress is meant to be shown, and the fraction last shown.
    bool visible() const { return m_visible; }
    double fraction() const { return m_visible ? m_fraction : 0.0; }

private:
    bool send(double fraction, bool visible);

    struct Bus;
    std::unique_ptr<Bus> m_bus;
    QString m_appUri;
    bool m_visible = false;
    double m_fraction = -1;
    QElapsedTimer m_sinceSent;
    int m_sent = 0;
};

} // namespace kx
