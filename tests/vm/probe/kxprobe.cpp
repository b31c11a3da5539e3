// A Qt generic plugin that lets a test outside the process see the program's window: loaded into
// the unchanged binary through QT_QPA_GENERIC_PLUGINS=kxprobe, it writes, whenever it changes,
// every named widget's state and screen position to the file named by KX_PROBE_FILE, one line
//   name enabled x y w h [text]
// with x, y the widget's top left corner in screen coordinates, text percent-encoded for text
// boxes and message boxes, for menus and menu bars one line per named action, and for the
// unnamed buttons of a named dialog one line "dialog.button" (a message box's
// "noAnswerMessage.OK"). One more line, "eventDispatcher GLIB 0 0 0 0 CLASS", says which event
// dispatcher the main thread runs (GLIB 1 for GLib's). The test clicks with real X input
// (xdotool) at those positions, so the program sees nothing a user could not do. A line
// "focus NAME" names the widget that has the keyboard focus ("-" for none).
//
// The probe looks at the window only after something in it has changed (a repaint asked for, a
// widget shown, hidden, moved or enabled, the focus moved): an idle window is not woken by it, so
// that the tests can measure what the program itself costs while it waits. While a file named like
// KX_PROBE_FILE with ".hold" added exists, it does not look at all, nor wake the process to look
// later: a window that is drawn while it waits (a countdown) is then measured without the probe's
// own work.

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

namespace {

class Probe : public QObject {
public:
    explicit Probe(QString file)
        : m_file(std::move(file)), m_hold(m_file + QLatin1String(".hold")) {
        m_due.setSingleShot(true);
        m_due.setInterval(20);
        connect(&m_due, &QTimer::timeout, this, &Probe::write);
        // The hold's end: the window may have changed meanwhile.
        connect(&m_holdWatch, &QFileSystemWatcher::fileChanged, this, [this] {
            if (QFileInfo::exists(m_hold))
                return;
            m_holdWatch.removePath(m_hold);
            m_held = false;
            if (!m_due.isActive())
                m_due.start();
        });
        QCoreApplication::instance()->installEventFilter(this);
        m_due.start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::UpdateRequest:
        case QEvent::Paint:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::EnabledChange:
        case QEvent::Expose:
        case QEvent::FocusIn:
            // While held, a change does not even start the timer: its firing would be a
            // wake-up of the probe's own in the figures measured during the hold. The hold is
            // looked for once per burst of changes (the timer is not running then); once it is
            // seen, the system tells when it goes, and nothing is looked at until then.
            if (!m_due.isActive() && !held())
                m_due.start();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static QString encoded(const QString &text) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    }
    static QString line(const QString &name, bool enabled, const QRect &r,
                        const QString &extra = {}) {
        return QStringLiteral("%1 %2 %3 %4 %5 %6%7\n")
            .arg(name)
            .arg(enabled ? 1 : 0)
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height())
            .arg(extra.isNull() ? QString() : QStringLiteral(" ") + extra);
    }

    // True while the hold is there. It is looked for on the file system only until it is
    // seen; then its removal is watched (inotify: no wake-up until the file goes), so that a
    // window drawn during the hold is not slowed by a file-system call for each of its events.
    bool held() {
        if (m_held)
            return true;
        if (!QFileInfo::exists(m_hold))
            return false;
        // Gone already when the watch is set up: not held.
        m_held = m_holdWatch.addPath(m_hold) && QFileInfo::exists(m_hold);
        if (!m_held)
            m_holdWatch.removePath(m_hold);
        return m_held;
    }

    void write() {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
            m_due.start(); // the application is still being made
            return;
        }
        if (held())
            return; // the window is looked at again once the hold goes
        QString out;
        if (auto *d = QAbstractEventDispatcher::instance())
            out += line(QStringLiteral("eventDispatcher"), d->inherits("QEventDispatcherGlib"),
                        QRect(), QString::fromLatin1(d->metaObject()->className()));
        for (QWidget *w : QApplication::allWidgets()) {
            if (!w->isVisible())
                continue;
            const QRect screen(w->mapToGlobal(QPoint(0, 0)), w->size());
            if (auto *bar = qobject_cast<QMenuBar *>(w)) {
                for (QAction *a : bar->actions())
                    if (a->menu() && !a->menu()->objectName().isEmpty())
                        out += line(a->menu()->objectName(), a->isEnabled(),
                                    bar->actionGeometry(a).translated(screen.topLeft()));
                continue;
            }
            if (auto *menu = qobject_cast<QMenu *>(w)) {
                for (QAction *a : menu->actions())
                    if (!a->objectName().isEmpty())
                        out += line(a->objectName(), a->isEnabled(),
                                    menu->actionGeometry(a).translated(screen.topLeft()));
                continue;
            }
            if (w->objectName().isEmpty()) {
                // A dialog's own buttons (a message box's OK) are named after the dialog.
                auto *b = qobject_cast<QAbstractButton *>(w);
                QWidget *dialog = w->window();
                if (b && qobject_cast<QDialog *>(dialog) && !dialog->objectName().isEmpty())
                    out += line(dialog->objectName() + QLatin1Char('.') +
                                    b->text().remove(QLatin1Char('&')).remove(QLatin1Char(' ')),
                                b->isEnabled(), screen);
                continue;
            }
            if (w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            QString extra;
            if (auto *m = qobject_cast<QMessageBox *>(w))
                extra = encoded(m->text());
            else if (auto *e = qobject_cast<QPlainTextEdit *>(w))
                extra = encoded(e->toPlainText());
            else if (auto *t = qobject_cast<QTextEdit *>(w))
                extra = encoded(t->toPlainText());
            else if (auto *l = qobject_cast<QLineEdit *>(w))
                extra = encoded(l->text());
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                extra = b->isCheckable() ? QString::number(b->isChecked() ? 1 : 0) : QString();
            else if (auto *s = qobject_cast<QScrollBar *>(w))
                extra = QString::number(s->value());
            out += line(w->objectName(), w->isEnabled(), screen, extra);
        }
        const QWidget *focus = QApplication::focusWidget();
        out += QStringLiteral("focus %1\n")
                   .arg(focus && !focus->objectName().isEmpty() ? focus->objectName()
                                                                : QStringLiteral("-"));
        if (out == m_last)
            return;
        // Numbered, so that a test can tell a map written after something it saw happen (a
        // report reaching the controller) from one written before.
        const QString numbered = out + QStringLiteral("written %1\n").arg(m_written + 1);
        QSaveFile f(m_file);
        if (f.open(QIODevice::WriteOnly) && f.write(numbered.toUtf8()) >= 0 && f.commit()) {
            m_last = out;
            ++m_written;
        } else {
            m_due.start(); // tried again shortly
        }
    }

    QString m_file;
    QString m_hold;
    QString m_last;
    long m_written = 0;
    bool m_held = false; // the hold is there, and its removal is watched
    QFileSystemWatcher m_holdWatch;
    QTimer m_due; // a change was seen: the window is looked at shortly
};

class ProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "kxprobe.json")
public:
    QObject *create(const QString &key, const QString &) override {
        const QString file = qEnvironmentVariable("KX_PROBE_FILE");
        if (key.compare(QLatin1String("kxprobe"), Qt::CaseInsensitive) != 0 || file.isEmpty())
            return nullptr;
        return new Probe(file);
    }
};

} // namespace

#include "kxprobe.moc"
