#include "cli/report_text.h"

#include "cli/texts.h"

#include <algorithm>
#include <cmath>

namespace kx::cli {

QString replyMeaning(std::uint8_t code) {
    switch (code) {
    case 1:
        return QStringLiteral("Step Stored");
    case 3:
        return QStringLiteral("Command Executed");
    case 5:
        return QStringLiteral("Set Up Done");
    case 6:
        return QStringLiteral("Master Time Set");
    case 11:
        return QStringLiteral("Command Saved");
    default:
        return QStringLiteral("reply %1").arg(code);
    }
}

QString monitorLine(const QDateTime &when, const ReportBuffer &inbuf) {
    QString hex;
    for (int i = 1; i < ReportBufferSize; ++i) {
        if (i > 1)
            hex += QLatin1Char(' ');
        hex +=
            QStringLiteral("%1").arg(inbuf[static_cast<std::size_t>(i)], 2, 16, QLatin1Char('0'));
    }
    return QStringLiteral("%1  %2  %3")
        .arg(when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")), hex.toUpper(),
             replyMeaning(inbuf[1]));
}

namespace {

QString passPrefix(const Progress &p) {
    return p.loop ? Kxctl::tr("pass %1: ").arg(p.pass) : QString();
}

} // namespace

QString progressLine(const Progress &p) {
    if (p.settingUp)
        return Kxctl::tr("Set Up sent");
    if (p.upload)
        return p.acknowledged ? Kxctl::tr("step %1 of %2 stored").arg(p.step).arg(p.steps)
                              : Kxctl::tr("step %1 of %2 sent").arg(p.step).arg(p.steps);
    if (p.acknowledged)
        return passPrefix(p) + Kxctl::tr("step %1 of %2 done").arg(p.step).arg(p.steps);
    return passPrefix(p) +
           Kxctl::tr("step %1 of %2 sent (%3 s)").arg(p.step).arg(p.steps).arg(p.seconds);
}

QString progressBar(const QString &text, double fraction, int columns) {
    constexpr int WidestBar = 24, NarrowestBar = 5;
    const qsizetype room = columns - 1; // the last column would wrap on some terminals
    if (room < 1)
        return QString();
    const qsizetype barWidth = std::min<qsizetype>(WidestBar, room - text.size() - 3);
    if (barWidth < NarrowestBar) {
        if (text.size() <= room)
            return text;
        return text.left(room - 1) + QChar(0x2026);
    }
    const qsizetype filled = std::clamp<qsizetype>(
        qsizetype(std::floor(std::clamp(fraction, 0.0, 1.0) * barWidth)), 0, barWidth);
    return QLatin1Char('[') + QString(filled, QLatin1Char('#')) +
           QString(barWidth - filled, QLatin1Char('-')) + QStringLiteral("] ") + text;
}

} // namespace kx::cli
