#include "cli/program_notes.h"

#include "program/line_reader.h"
#include "program/program_text.h"
#include "program/step_line.h"

namespace kx::cli {

ProgramNotes programNotes(const QString &text, const QString &fileName) {
    ProgramNotes result;
    // A text that ends with CR LF has an empty last line in the file.
    const QStringList lines = linesOfProgramFile(text);
    for (qsizetype i = FirstStepLine; i < lines.size(); ++i) {
        const QString where = QStringLiteral("%1:%2: ").arg(fileName).arg(i + 1);
        const DecodedStep step = decodeStepLine(lines.at(i));
        if (!step.wellFormed) {
            result.notes << where + (lines.at(i).trimmed().isEmpty()
                                         ? QStringLiteral("empty line; skipped")
                                         : QStringLiteral("not a step line (fewer than five "
                                                          "colons); skipped"));
            continue;
        }
        ++result.stepLines;
        const std::pair<const std::optional<std::uint8_t> &, const char *> fields[] = {
            {step.power, "Power"},
            {step.time, "Time"},
            {step.direction, "Dir"},
            {step.frequency, "FRQ"},
        };
        for (const auto &[value, name] : fields)
            if (!value)
                result.notes << where + QStringLiteral("the %1 field does not fit in a byte (0 to "
                                                       "255); its byte goes out as the report "
                                                       "before left it")
                                            .arg(QLatin1String(name));
    }
    return result;
}

} // namespace kx::cli
