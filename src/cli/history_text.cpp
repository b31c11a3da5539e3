#include "cli/history_text.h"

#include "runner/run_status_text.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kx::cli {

QString historyText(const QList<RunRecord> &records) {
    QString text;
    for (const RunRecord &r : records) {
        const QStringList fields{
            r.start.toString(Qt::ISODate),
            r.kind == RunRecord::Kind::Upload ? QStringLiteral("upload") : QStringLiteral("run"),
            r.file.isEmpty() ? QStringLiteral("unsaved") : r.file,
            r.steps == 1 ? QStringLiteral("1 step") : QStringLiteral("%1 steps").arg(r.steps),
            r.passes == 1 ? QStringLiteral("1 pass") : QStringLiteral("%1 passes").arg(r.passes),
            durationText(r.durationMs / 1000),
            r.end,
            r.controller,
        };
        text += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

QString historyJson(const QList<RunRecord> &records) {
    QJsonArray array;
    for (const RunRecord &r : records)
        array.append(toJson(r));
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
}

} // namespace kx::cli
