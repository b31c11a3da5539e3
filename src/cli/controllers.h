// The attached controllers as kxctl lists them, and the choice of the one a command uses.
#pragma once

#include <QList>
#include <QString>

namespace kx::cli {

struct ControllerEntry {
    QString node;            // the device node (a hidraw node for a USB controller)
    bool accessible = false; // this user may open it
};

// In the order of the nodes, numbers compared as numbers (hidraw2 before hidraw10).
void sortControllers(QList<ControllerEntry> &entries);

struct Choice {
    QString node; // the controller to use; empty when there is none
    int exitCode = 0;
    QString error; // why there is none
};

// wanted is --device (empty for the first usable controller). A named node is matched as
// given or, where it is a file, by the file it leads to.
Choice chooseController(const QList<ControllerEntry> &entries, const QString &wanted);

// The list for standard output: "NODE<tab>usable" or "NODE<tab>no access", one per line.
QString listText(const QList<ControllerEntry> &entries);
// The list as a JSON array; a controller that refuses this user carries the advice as "fix".
QString listJson(const QList<ControllerEntry> &entries);

// What this user can do about a node that refuses them.
QString accessAdvice(const QString &node);

} // namespace kx::cli
