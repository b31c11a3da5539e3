#include "window/help_texts.h"

#include "program/program_text.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace kx {

namespace {

// The texts' translation context.
struct HelpTexts {
    Q_DECLARE_TR_FUNCTIONS(HelpTexts)
};

QString paragraph(const QString &text) {
    return QStringLiteral("<p>") + text + QStringLiteral("</p>");
}

// Lines shown as they are, in a fixed-width face: commands and file contents.
QString verbatim(const QStringList &lines) {
    QStringList escaped;
    for (const QString &line : lines)
        escaped << line.toHtmlEscaped();
    return QStringLiteral("<pre>") + escaped.join(QLatin1Char('\n')) + QStringLiteral("</pre>");
}

QString code(const QString &text) {
    return QStringLiteral("<code>") + text.toHtmlEscaped() + QStringLiteral("</code>");
}

QString hex4(int id) {
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
}

const QString RuleCopy = QStringLiteral(
    "install -m 644 packaging/70-kxcontrol.rules /etc/udev/rules.d/70-kxcontrol.rules");
const QString Reload = QStringLiteral("udevadm control --reload-rules");
const QString Trigger = QStringLiteral("udevadm trigger --subsystem-match=hidraw");

} // namespace

QString shortcutsText(const QList<KeyHelp> &keys) {
    QString rows;
    for (const KeyHelp &key : keys)
        rows +=
            QStringLiteral("<tr><td style=\"padding-right: 16px\"><b>%1</b></td><td>%2</td></tr>")
                .arg(key.keys.toHtmlEscaped(), key.what.toHtmlEscaped());
    return paragraph(
               HelpTexts::tr("A shortcut works only while its control is usable: not while it is "
                             "greyed out.")) +
           QStringLiteral("<table>") + rows + QStringLiteral("</table>");
}

QString programFilesText() {
    return paragraph(HelpTexts::tr(
               "A program file (.kxc) is plain text, one byte per character, every line "
               "ending with CR LF (carriage return, line feed). The first line is the "
               "title, the second the column heading, and every further line one step. "
               "This is a file of two steps as the program saves it:")) +
           verbatim({kx::ProgramTitleLine, kx::ProgramHeadingLine,
                     QStringLiteral("001  :   1       :    10  :   0 :   20   :  1111"),
                     QStringLiteral("002  :   4       :    45  :   1 :   01   :  0010")}) +
           paragraph(HelpTexts::tr(
               "The six fields of a step are separated by colons: the step number; the "
               "power (1 to 4 for 25, 50, 75 and 100 %); the time in seconds (1 to 45); "
               "the direction (0 clockwise, 1 counter-clockwise); the frequency in Hz "
               "(1 to 40); and the channels as four characters 1 (on) or 0 (off), "
               "channel 1 first. So step 2 above runs channel 3 alone at full power, "
               "counter-clockwise, at 1 Hz for 45 seconds.")) +
           paragraph(HelpTexts::tr(
               "The program finds the fields by the colons, so the blanks around them do "
               "not matter in a file written by hand; it skips the first two lines "
               "whatever they hold."));
}

QString installedUdevRule() {
    for (const QString &path : {QStringLiteral("/usr/lib/udev/rules.d/70-kxcontrol.rules"),
                                QStringLiteral("/lib/udev/rules.d/70-kxcontrol.rules"),
                                QStringLiteral("/etc/udev/rules.d/70-kxcontrol.rules")})
        if (QFileInfo::exists(path))
            return path;
    return QString();
}

QStringList controllerAccessCommands(const QString &installedRule) {
    if (!installedRule.isEmpty())
        return {Reload, Trigger};
    return {RuleCopy, Reload, Trigger};
}

QString controllerAccessText(const QString &installedRule) {
    const QString where =
        installedRule.isEmpty()
            ? paragraph(
                  HelpTexts::tr("The kxcontrol package installs the rule as %1. From a "
                                "source tree, install it as root, or with sudo:")
                      .arg(code(QStringLiteral("/usr/lib/udev/rules.d/70-kxcontrol.rules")))) +
                  verbatim({RuleCopy})
            : paragraph(HelpTexts::tr("The rule is installed on this machine, as %1.")
                            .arg(code(installedRule)));
    return paragraph(
               HelpTexts::tr("The kernel makes a hidraw node for the controller (/dev/hidraw0 or "
                             "another number) that only root may open, unless a udev rule lets the "
                             "person at the desk use it.")) +
           where +
           paragraph(HelpTexts::tr(
               "Then make udev read it and look at the hidraw nodes again, as root or "
               "with sudo:")) +
           verbatim({Reload, Trigger}) +
           paragraph(
               HelpTexts::tr("and unplug the controller and plug it in again. The rule tags the "
                             "controller's node with uaccess, so that whoever is logged in at the "
                             "machine's seat may use it; it makes nothing world-writable.")) +
           paragraph(
               HelpTexts::tr("Over ssh, or for a user not logged in at the machine, uaccess grants "
                             "nothing: give a group access instead with a rule of your own in %1:")
                   .arg(code(QStringLiteral("/etc/udev/rules.d/71-kxcontrol-group.rules")))) +
           verbatim({QStringLiteral("SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"04d8\", "
                                    "ATTRS{idProduct}==\"fef3\", GROUP=\"plugdev\", "
                                    "MODE=\"0660\"")}) +
           paragraph(HelpTexts::tr(
               "put the user in that group, and reload, trigger and replug as above."));
}

QString aboutText(const AboutFacts &facts) {
    const QString row =
        QStringLiteral("<tr><td style=\"padding-right: 16px\">%1</td><td>%2</td></tr>");
    const QString ids = HelpTexts::tr("USB vendor ID 0x%1, product ID 0x%2 (%3:%4)")
                            .arg(hex4(facts.vendorId).toUpper(), hex4(facts.productId).toUpper(),
                                 hex4(facts.vendorId), hex4(facts.productId));
    const QString qt =
        facts.qtRunning == facts.qtBuilt
            ? facts.qtRunning
            : HelpTexts::tr("%1 (built with %2)").arg(facts.qtRunning, facts.qtBuilt);
    const QString hidapi =
        facts.hidapiVersion.isEmpty() ? HelpTexts::tr("not built in") : facts.hidapiVersion;
    return QStringLiteral("<h3>kxcontrol %1</h3>").arg(facts.version.toHtmlEscaped()) +
           paragraph(
               HelpTexts::tr("Test, program and run the four-channel USB output controller.")) +
           QStringLiteral("<table>") + row.arg(HelpTexts::tr("Controller"), ids.toHtmlEscaped()) +
           row.arg(QStringLiteral("Qt"), qt.toHtmlEscaped()) +
           row.arg(QStringLiteral("hidapi"), hidapi.toHtmlEscaped()) +
           row.arg(HelpTexts::tr("Licence"), HelpTexts::tr("Proprietary: all rights reserved.")) +
           QStringLiteral("</table>") +
           paragraph(
               HelpTexts::tr("Copyright %1 The kxcontrol developers.").arg(QStringLiteral("2026")));
}

} // namespace kx

namespace kx {

QString withoutMnemonic(const QString &text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i; // "&&" gives one '&', "&x" gives 'x'
        shown += text[i];
    }
    return shown;
}

} // namespace kx
