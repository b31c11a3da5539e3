#include "history/run_record.h"

#include "runner/run_status_text.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace kx {

namespace {

const QString Upload = QStringLiteral("upload");
const QString Run = QStringLiteral("run");

// A whole number that fits an int, not negative.
std::optional<int> count(const QJsonValue &value) {
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (d < 0 || d > 2147483647.0 || d != static_cast<double>(static_cast<qint64>(d)))
        return std::nullopt;
    return static_cast<int>(d);
}

QByteArray csvField(const QString &text) {
    QByteArray field = text.toUtf8();
    if (field.contains(',') || field.contains('"') || field.contains('\n') ||
        field.contains('\r')) {
        field.replace("\"", "\"\"");
        field = '"' + field + '"';
    }
    return field;
}

} // namespace

QJsonObject toJson(const RunRecord &record) {
    QJsonObject o;
    o.insert(QStringLiteral("start"), record.start.toString(Qt::ISODateWithMs));
    o.insert(QStringLiteral("kind"), record.kind == RunRecord::Kind::Upload ? Upload : Run);
    o.insert(QStringLiteral("file"),
             record.file.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(record.file));
    o.insert(QStringLiteral("steps"), record.steps);
    o.insert(QStringLiteral("step"), record.step);
    o.insert(QStringLiteral("passes"), record.passes);
    o.insert(QStringLiteral("durationMs"), static_cast<double>(record.durationMs));
    o.insert(QStringLiteral("end"), record.end);
    o.insert(QStringLiteral("controller"), record.controller);
    o.insert(QStringLiteral("tool"), record.tool);
    return o;
}

QByteArray toJsonLine(const RunRecord &record) {
    return QJsonDocument(toJson(record)).toJson(QJsonDocument::Compact);
}

std::optional<RunRecord> fromJsonLine(const QByteArray &line) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    RunRecord r;
    const QJsonValue start = o.value(QStringLiteral("start"));
    if (!start.isString())
        return std::nullopt;
    r.start = QDateTime::fromString(start.toString(), Qt::ISODateWithMs);
    if (!r.start.isValid())
        return std::nullopt;
    const QString kind = o.value(QStringLiteral("kind")).toString();
    if (kind == Run)
        r.kind = RunRecord::Kind::Run;
    else if (kind == Upload)
        r.kind = RunRecord::Kind::Upload;
    else
        return std::nullopt;
    const QJsonValue file = o.value(QStringLiteral("file"));
    if (file.isString())
        r.file = file.toString();
    else if (!file.isNull())
        return std::nullopt;
    const auto steps = count(o.value(QStringLiteral("steps")));
    const auto step = count(o.value(QStringLiteral("step")));
    const auto passes = count(o.value(QStringLiteral("passes")));
    const QJsonValue duration = o.value(QStringLiteral("durationMs"));
    if (!steps || !step || !passes || !duration.isDouble() || duration.toDouble() < 0)
        return std::nullopt;
    r.steps = *steps;
    r.step = *step;
    r.passes = *passes;
    r.durationMs = static_cast<qint64>(duration.toDouble());
    for (auto [name, field] : {std::pair{"end", &r.end}, std::pair{"controller", &r.controller},
                               std::pair{"tool", &r.tool}}) {
        const QJsonValue v = o.value(QLatin1String(name));
        if (!v.isString())
            return std::nullopt;
        *field = v.toString();
    }
    return r;
}

QByteArray toCsv(const QList<RunRecord> &records) {
    QByteArray csv = "start,kind,file,steps,step,passes,duration,seconds,end,controller,tool\r\n";
    for (const RunRecord &r : records) {
        const QStringList fields{
            r.start.toString(Qt::ISODate),
            r.kind == RunRecord::Kind::Upload ? Upload : Run,
            r.file,
            QString::number(r.steps),
            QString::number(r.step),
            QString::number(r.passes),
            durationText(r.durationMs / 1000),
            QString::number(r.durationMs / 1000),
            r.end,
            r.controller,
            r.tool,
        };
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i)
                csv += ',';
            csv += csvField(fields.at(i));
        }
        csv += "\r\n";
    }
    return csv;
}

} // namespace kx
