// What kxctl tells about a program file before it plays or stores it: the lines that are
// skipped and the fields that cannot be sent, as the window would treat them silently.
#pragma once

#include <QString>
#include <QStringList>

namespace kx::cli {

struct ProgramNotes {
    int stepLines = 0; // lines that become a report
    QStringList notes; // "FILE:4: not a step line (fewer than five colons); skipped"
};

// text is the program text as Open makes it of a file; the first two lines (title and heading)
// are passed over as the program pass does. fileName prefixes each note.
ProgramNotes programNotes(const QString &text, const QString &fileName);

} // namespace kx::cli
