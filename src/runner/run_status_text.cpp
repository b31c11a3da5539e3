#include "run_status_text.h"

#include "program/program_steps.h"

#include <QFileInfo>

namespace kx {

namespace {

QString steps(int n) {
    return n == 1 ? QStringLiteral("1 step") : QStringLiteral("%1 steps").arg(n);
}

} // namespace

QString durationText(qint64 seconds) {
    const qint64 s = std::max<qint64>(seconds, 0);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString totalsText(const ProgramTotals &totals) {
    if (totals.steps == 0)
        return QStringLiteral("No steps");
    return QStringLiteral("%1 · %2").arg(steps(totals.steps), durationText(totals.seconds));
}

QString programFileText(const QString &path, bool differs) {
    const QString name = path.isEmpty() ? QStringLiteral("untitled") : QFileInfo(path).fileName();
    return differs ? name + QLatin1Char('*') : name;
}

QString runStepText(int step, int stepCount, int pass, bool loop) {
    const QString text = QStringLiteral("Step %1 of %2").arg(std::max(step, 1)).arg(stepCount);
    return loop ? QStringLiteral("%1 · pass %2").arg(text).arg(pass) : text;
}

QString runTimeText(const TimeLeft &left, bool loop, qint64 passSeconds) {
    QString text =
        QStringLiteral("%1 left in step · %2 left in pass")
            .arg(durationText(shownSeconds(left.step)), durationText(shownSeconds(left.pass)));
    if (loop)
        text += QStringLiteral(" · %1 a pass").arg(durationText(passSeconds));
    return text;
}

QString stoppingText(int step) {
    return QStringLiteral("Stopping after step %1").arg(step);
}

QString storingText(int step, int stepCount) {
    if (step < 1)
        return QStringLiteral("Setting up the controller");
    return QStringLiteral("Storing step %1 of %2").arg(step).arg(stepCount);
}

QString endText(ProgramEngine::Kind kind, ProgramEngine::End end, int step, int stepCount, int pass,
                bool loop) {
    using End = ProgramEngine::End;
    const bool run = kind == ProgramEngine::Kind::Run;
    const QString what = run ? QStringLiteral("Run") : QStringLiteral("Upload");
    // The step the controller was working on, and in a loop the pass it belonged to.
    const QString at = loop && run ? QStringLiteral("step %1 of pass %2").arg(step).arg(pass)
                                   : QStringLiteral("step %1").arg(step);
    switch (end) {
    case End::Done:
        if (!run)
            return QStringLiteral("Upload done: %1 stored").arg(steps(stepCount));
        if (loop)
            return pass == 1 ? QStringLiteral("Run done after 1 pass")
                             : QStringLiteral("Run done after %1 passes").arg(pass);
        return stepCount == 0 ? QStringLiteral("Run done: no steps to send")
                              : QStringLiteral("Run done: %1").arg(steps(stepCount));
    case End::Stopped:
        return QStringLiteral("Run stopped after %1").arg(at);
    case End::TimedOut:
        if (step < 1)
            return QStringLiteral("%1 ended: no reply from the controller to Set Up").arg(what);
        return QStringLiteral("%1 ended: no reply from the controller to %2").arg(what, at);
    case End::Unplugged:
        if (step < 1)
            return QStringLiteral("%1 ended: the controller was unplugged").arg(what);
        return QStringLiteral("%1 ended: the controller was unplugged during %2").arg(what, at);
    case End::SaveFailed:
        return QStringLiteral("%1 ended: the program could not be written to a file").arg(what);
    case End::Closed:
        break;
    }
    return QStringLiteral("%1 ended").arg(what);
}

} // namespace kx
