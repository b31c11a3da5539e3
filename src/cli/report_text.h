// The text kxctl writes about reports: monitor lines and the progress of a run or an upload.
#pragma once

#include "device/report_framing.h"

#include <QDateTime>
#include <QString>

namespace kx::cli {

// What a reply code means to the PC ("Command Executed" for 3); "reply N" for the others.
QString replyMeaning(std::uint8_t code);

// One line of kxctl monitor: "2026-12-24T14:03:07.512  03 00 00 00 00 00 00 00  Command
// Executed" (local time, the eight data bytes of the report, what byte 1 means).
QString monitorLine(const QDateTime &when, const ReportBuffer &inbuf);

// Where a run or an upload stands.
struct Progress {
    bool upload = false;
    bool loop = false;      // a run with --loop: lines name the pass
    bool settingUp = false; // an upload's Set Up report awaits its reply
    int pass = 0;
    int step = 0; // the step last sent, 1-based; 0 before the first
    int steps = 0;
    int seconds = 0;           // the time byte of the step last sent
    bool acknowledged = false; // its reply has come
};

// A line for a log: "pass 2: step 3 of 8 sent (10 s)", "step 3 of 8 stored", "Set Up sent".
QString progressLine(const Progress &p);
// The one line redrawn on a terminal of the given width, without line ends: a bar filled to
// fraction (0 to 1) and the text, "[#####-----] Step 4 of 8 · 0:00:07 left in step · ...".
// It stays shorter than the width, so that the terminal never wraps it: the bar narrows, then
// goes, then the text is cut short.
QString progressBar(const QString &text, double fraction, int columns);

} // namespace kx::cli
