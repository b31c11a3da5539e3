// What kxctl history prints: the run history's records as lines of text or as JSON.
#pragma once

#include "history/run_record.h"

#include <QList>
#include <QString>

namespace kx::cli {

// One line per record, oldest first, its fields separated by tabs: the start (local time with
// its offset), run or upload, the file ("unsaved" for a program never saved), "8 steps",
// "3 passes", the duration as h:mm:ss, how it ended, the controller.
QString historyText(const QList<RunRecord> &records);
// The records as a JSON array of the objects the history file holds, with a line break after.
QString historyJson(const QList<RunRecord> &records);

} // namespace kx::cli
