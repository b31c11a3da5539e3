// The texts of the Help menu, as rich text for a read-only text view. Pure functions: the
// window gives them what they show (keys, versions), they give back the text.
#pragma once

#include <QList>
#include <QString>

namespace kx {

struct KeyHelp {
    QString keys; // as the desktop writes them, e.g. "Ctrl+O"
    QString what; // the control it works, as the window names it
};

QString shortcutsText(const QList<KeyHelp> &keys);

// How a .kxc file is made, with a file of two steps.
QString programFilesText();

// How the person at the desk gets access to the controller, with the commands to type.
// With installedRule (a path, installedUdevRule()) it names the rule where it is installed;
// without, it tells how to install it from a source tree.
QString controllerAccessText(const QString &installedRule);

// Where the program's udev rule is installed on this machine; empty where it is not.
QString installedUdevRule();

struct AboutFacts {
    QString version;       // the program's
    QString qtRunning;     // the Qt the program runs with
    QString qtBuilt;       // the Qt it was built with
    QString hidapiVersion; // empty: built without hidapi
    int vendorId = 0;
    int productId = 0;
};

QString aboutText(const AboutFacts &facts);

// The command lines of controllerAccessText(), one a line, as the operator types them.
QStringList controllerAccessCommands(const QString &installedRule);

} // namespace kx

namespace kx {

// A menu or item text as the operator reads it: the mnemonic's '&' left out, "&&" read as '&'.
QString withoutMnemonic(const QString &text);

} // namespace kx
