// One entry of the run history: a run or an upload as it ended, from the window or from kxctl.
// Stored as one line of JSON; shown as a table, exported as CSV and printed by kxctl history.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

namespace kx {

struct RunRecord {
    enum class Kind { Run, Upload };

    QDateTime start; // when the command began, with the offset from UTC of that moment
    Kind kind = Kind::Run;
    QString file;   // the program's file; empty for a program that was never saved
    int steps = 0;  // step lines in a pass
    int step = 0;   // the step last sent (1-based within its pass), 0 before the first
    int passes = 0; // passes begun (an upload: 1 once it stores steps)
    qint64 durationMs = 0;
    QString end;        // how it ended: done, stopped, timed out, unplugged, closed, save failed
    QString controller; // the controller's node ("simulated" for the try-out mode)
    QString tool;       // kxcontrol or kxctl

    friend bool operator==(const RunRecord &, const RunRecord &) = default;
};

// The record as one line of JSON, without the line break.
QByteArray toJsonLine(const RunRecord &record);
// A line written by toJsonLine; nullopt for a damaged line (not JSON, a field missing or of the
// wrong type, an unknown kind).
std::optional<RunRecord> fromJsonLine(const QByteArray &line);
QJsonObject toJson(const RunRecord &record);

// The records as CSV (RFC 4180: a header, CR LF after every row, a field quoted when it holds a
// comma, a quote or a line break, its quotes doubled), oldest first. The columns and their
// values do not depend on the language of the desktop, so that what reads the file can rely
// on them.
QByteArray toCsv(const QList<RunRecord> &records);

} // namespace kx

Q_DECLARE_METATYPE(kx::RunRecord)
