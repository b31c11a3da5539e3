#include "run_status_text.h"

#include "program/program_steps.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace kx {

namespace {

// The texts' translation context.
struct RunStatusText {
    Q_DECLARE_TR_FUNCTIONS(RunStatusText)
};

QString steps(int n) {
    return n == 1 ? RunStatusText::tr("1 step") : RunStatusText::tr("%1 steps").arg(n);
}

} // namespace

QString durationText(qint64 seconds) {
    // Put together digit by digit: a countdown writes two of these every second.
    const qint64 s = std::max<qint64>(seconds, 0);
    QString text = QString::number(s / 3600);
    text.reserve(text.size() + 6);
    for (const qint64 part : {s / 60 % 60, s % 60}) {
        text += QLatin1Char(':');
        text += QLatin1Char(char('0' + part / 10));
        text += QLatin1Char(char('0' + part % 10));
    }
    return text;
}

QString totalsText(const ProgramTotals &totals) {
    if (totals.steps == 0)
        return RunStatusText::tr("No steps");
    return QStringLiteral("%1 · %2").arg(steps(totals.steps), durationText(totals.seconds));
}

QString programFileText(const QString &path, bool differs) {
    const QString name =
        path.isEmpty() ? RunStatusText::tr("untitled") : QFileInfo(path).fileName();
    return differs ? name + QLatin1Char('*') : name;
}

QString runStepText(int step, int stepCount, int pass, bool loop) {
    const QString text = RunStatusText::tr("Step %1 of %2").arg(std::max(step, 1)).arg(stepCount);
    return loop ? RunStatusText::tr("%1 · pass %2").arg(text).arg(pass) : text;
}

QString runTimeText(const TimeLeft &left, bool loop, qint64 passSeconds) {
    QString text =
        RunStatusText::tr("%1 left in step · %2 left in pass")
            .arg(durationText(shownSeconds(left.step)), durationText(shownSeconds(left.pass)));
    if (loop)
        text += RunStatusText::tr(" · %1 a pass").arg(durationText(passSeconds));
    return text;
}

QString stoppingText(int step) {
    return RunStatusText::tr("Stopping after step %1").arg(step);
}

QString storingText(int step, int stepCount) {
    if (step < 1)
        return RunStatusText::tr("Setting up the controller");
    return RunStatusText::tr("Storing step %1 of %2").arg(step).arg(stepCount);
}

QString endText(ProgramEngine::Kind kind, ProgramEngine::End end, int step, int stepCount, int pass,
                bool loop) {
    using End = ProgramEngine::End;
    const bool run = kind == ProgramEngine::Kind::Run;
    const QString what = run ? RunStatusText::tr("Run") : RunStatusText::tr("Upload");
    // The step the controller was working on, and in a loop the pass it belonged to.
    const QString at = loop && run ? RunStatusText::tr("step %1 of pass %2").arg(step).arg(pass)
                                   : RunStatusText::tr("step %1").arg(step);
    switch (end) {
    case End::Done:
        if (!run)
            return RunStatusText::tr("Upload done: %1 stored").arg(steps(stepCount));
        if (loop)
            return pass == 1 ? RunStatusText::tr("Run done after 1 pass")
                             : RunStatusText::tr("Run done after %1 passes").arg(pass);
        return stepCount == 0 ? RunStatusText::tr("Run done: no steps to send")
                              : RunStatusText::tr("Run done: %1").arg(steps(stepCount));
    case End::Stopped:
        return RunStatusText::tr("Run stopped after %1").arg(at);
    case End::TimedOut:
        if (step < 1)
            return RunStatusText::tr("%1 ended: no reply from the controller to Set Up").arg(what);
        return RunStatusText::tr("%1 ended: no reply from the controller to %2").arg(what, at);
    case End::Unplugged:
        if (step < 1)
            return RunStatusText::tr("%1 ended: the controller was unplugged").arg(what);
        return RunStatusText::tr("%1 ended: the controller was unplugged during %2").arg(what, at);
    case End::SaveFailed:
        return RunStatusText::tr("%1 ended: the program could not be written to a file").arg(what);
    case End::WriteFailed:
        if (step < 1)
            return RunStatusText::tr("%1 ended: a report could not be sent to the controller")
                .arg(what);
        return RunStatusText::tr("%1 ended: %2 could not be sent to the controller").arg(what, at);
    case End::Closed:
        break;
    }
    return RunStatusText::tr("%1 ended").arg(what);
}

} // namespace kx
