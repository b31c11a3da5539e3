#include "latin1_check.h"

#include <QCoreApplication>

namespace kx {

namespace {

// Calls fn(line, column, code, units) for every character of text: units is how many UTF-16
// units it takes; line and column count from 1.
template <typename Fn> void forEachCharacter(const QString &text, Fn fn) {
    int line = 1, column = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            const bool crlf =
                c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n');
            fn(line, column + 1, char32_t(c.unicode()), crlf ? 2 : 1);
            i += crlf ? 2 : 1;
            ++line;
            column = 0;
            continue;
        }
        ++column;
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            fn(line, column, QChar::surrogateToUcs4(c, text.at(i + 1)), 2);
            i += 2;
        } else {
            fn(line, column, char32_t(c.unicode()), 1);
            ++i;
        }
    }
}

} // namespace

QList<UnwritableCharacter> unwritableCharacters(const QString &text) {
    QList<UnwritableCharacter> found;
    forEachCharacter(text, [&](int line, int column, char32_t code, int) {
        if (code > 0xFF)
            found.append({line, column, code});
    });
    return found;
}

QString withUnwritableAsQuestionMarks(const QString &text) {
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    forEachCharacter(text, [&](int, int, char32_t code, int units) {
        if (code > 0xFF)
            out += QLatin1Char('?');
        else
            out += QStringView(text).sliced(at, units);
        at += units;
    });
    return out;
}

QString describe(const UnwritableCharacter &c) {
    // A character that draws nothing (a line separator, a lone surrogate) is named by its
    // number alone.
    const QChar::Category category = QChar::category(c.code);
    const bool draws = category != QChar::Separator_Line &&
                       category != QChar::Separator_Paragraph && category != QChar::Other_Control &&
                       category != QChar::Other_Format && category != QChar::Other_Surrogate &&
                       category != QChar::Other_PrivateUse && category != QChar::Other_NotAssigned;
    const QString shown = draws ? QString::fromUcs4(&c.code, 1) + QLatin1Char(' ') : QString();
    return QCoreApplication::translate("ProgramFile", "line %1, character %2: %3(U+%4)")
        .arg(c.line)
        .arg(c.column)
        .arg(shown)
        .arg(
            QStringLiteral("%1").arg(static_cast<uint>(c.code), 4, 16, QLatin1Char('0')).toUpper());
}

} // namespace kx
