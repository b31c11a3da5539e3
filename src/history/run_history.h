// The run history: every run and upload, from the window or from kxctl, one line of JSON each in
// a small file of the user's data folder ($XDG_DATA_HOME/kxcontrol/run-history.jsonl). A record
// is appended with one write to a file opened for appending, under a lock that the programs
// writing it share; a record is never half in the file, and one left half by a crash is a
// damaged line that reading skips. The file keeps the last Kept records: once it holds Slack
// more, the oldest are dropped in one rewrite that replaces the file only when complete.
#pragma once

#include "history/run_record.h"

#include <QList>
#include <QString>

namespace kx {

class RunHistory {
public:
    static constexpr int Kept = 10000;
    static constexpr int Slack = 1000;

    // The user's record, shared by the window and kxctl.
    static QString defaultPath();

    explicit RunHistory(QString path = defaultPath());
    const QString &path() const { return m_path; }

    // Appends one record, making the folder (private to the user) and the file (readable by the
    // user alone) where they are missing. False, with the system's account in error, when the
    // record could not be written; the file is then as it was.
    bool append(const RunRecord &record, QString *error = nullptr);

    struct Contents {
        QList<RunRecord> records; // oldest first, at most Kept
        int damaged = 0;          // lines skipped because they could not be read as a record
        bool readable = true;     // false: the file is there but could not be read (see error)
        QString error;
    };
    // The records; a missing file is an empty history.
    Contents read() const;

private:
    QString m_path;
};

} // namespace kx
