#include "cli/controllers.h"

#include "cli/arguments.h"
#include "cli/exit_status.h"
#include "cli/texts.h"
#include "device/hidapi_transport.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace kx::cli {

namespace {

// Compares two node names with runs of digits taken as numbers.
bool nodeLess(const QString &a, const QString &b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a.at(ei).isDigit())
                ++ei;
            while (ej < b.size() && b.at(ej).isDigit())
                ++ej;
            // Leading zeros aside, the longer run is the larger number.
            QStringView x = QStringView(a).mid(i, ei - i), y = QStringView(b).mid(j, ej - j);
            while (x.size() > 1 && x.front() == QLatin1Char('0'))
                x = x.mid(1);
            while (y.size() > 1 && y.front() == QLatin1Char('0'))
                y = y.mid(1);
            if (x.size() != y.size())
                return x.size() < y.size();
            if (const int c = x.compare(y); c != 0)
                return c < 0;
            i = ei;
            j = ej;
        } else {
            if (a.at(i) != b.at(j))
                return a.at(i) < b.at(j);
            ++i;
            ++j;
        }
    }
    return a.size() - i < b.size() - j;
}

QString resolved(const QString &node) {
    const QFileInfo info(node);
    return info.exists() ? info.canonicalFilePath() : QString();
}

} // namespace

void sortControllers(QList<ControllerEntry> &entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ControllerEntry &a, const ControllerEntry &b) {
                         return nodeLess(a.node, b.node);
                     });
}

QString accessAdvice(const QString &node) {
    return HidapiTransport::permissionAdvice(node);
}

Choice chooseController(const QList<ControllerEntry> &entries, const QString &wanted) {
    Choice c;
    if (!wanted.isEmpty()) {
        const ControllerEntry *found = nullptr;
        for (const ControllerEntry &e : entries)
            if (e.node == wanted)
                found = &e;
        if (!found) {
            const QString target = resolved(wanted);
            for (const ControllerEntry &e : entries)
                if (!target.isEmpty() && resolved(e.node) == target)
                    found = &e;
        }
        if (!found) {
            c.exitCode = ExitNoController;
            c.error = entries.isEmpty()
                          ? Kxctl::tr("no controller is attached (USB 04d8:fef3)")
                          : Kxctl::tr("%1 is not an attached controller; kxctl list shows them")
                                .arg(shownValue(wanted));
        } else if (!found->accessible) {
            c.exitCode = ExitNoAccess;
            c.error = accessAdvice(found->node);
        } else {
            c.node = found->node;
        }
        return c;
    }
    for (const ControllerEntry &e : entries) {
        if (e.accessible) {
            c.node = e.node;
            return c;
        }
    }
    if (entries.isEmpty()) {
        c.exitCode = ExitNoController;
        c.error = Kxctl::tr("no controller is attached (USB 04d8:fef3)");
    } else {
        c.exitCode = ExitNoAccess;
        c.error = accessAdvice(entries.first().node);
    }
    return c;
}

QString listText(const QList<ControllerEntry> &entries) {
    QString out;
    for (const ControllerEntry &e : entries)
        out += e.node +
               (e.accessible ? QStringLiteral("\tusable\n") : QStringLiteral("\tno access\n"));
    return out;
}

QString listJson(const QList<ControllerEntry> &entries) {
    QJsonArray list;
    for (const ControllerEntry &e : entries) {
        QJsonObject o;
        o.insert(QStringLiteral("node"), e.node);
        o.insert(QStringLiteral("access"), e.accessible);
        if (!e.accessible)
            o.insert(QStringLiteral("fix"), accessAdvice(e.node));
        list.append(o);
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented));
}

} // namespace kx::cli
