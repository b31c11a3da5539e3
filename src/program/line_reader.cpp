#include "line_reader.h"

namespace kx {

QStringList readLines(const QString &text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << text.mid(start, i - start);
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // Text after the last terminator is a last line of its own; a terminator at the very end
    // starts none.
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QString programTextOfFile(const QByteArray &bytes) {
    return readLines(QString::fromLatin1(bytes)).join(QStringLiteral("\r\n"));
}

QByteArray fileOfProgramText(const QString &text) {
    return (text + QStringLiteral("\r\n")).toLatin1();
}

QStringList linesOfProgramFile(const QString &text) {
    return readLines(QString::fromLatin1(fileOfProgramText(text)));
}

} // namespace kx
