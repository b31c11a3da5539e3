#include "step_line.h"

#include "program/number_text.h"
#include "program/program_steps.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>

namespace kx {

namespace {

QString zeroPadded(int value, int digits) {
    return QString::number(value).rightJustified(digits, QLatin1Char('0'));
}

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Reads a decimal number from the start of a field and rounds it to a byte.
//
// The number is an optional sign, digits with at most one decimal point, and an optional
// exponent ("e" or "E", an optional sign, digits). Blanks anywhere inside it are skipped. The
// first character that cannot continue it ends it: a second sign or point, a letter, an "e"
// that no digit follows (the number then ends before the "e"). A field that holds no digit
// before that reads as 0.
//
// The value is rounded to the nearest whole number, a half to the even neighbour, exactly (the
// decimal digits are compared, not a binary approximation), and must then lie in 0 to 255.
std::optional<std::uint8_t> readByte(QStringView field) {
    const qsizetype n = field.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && isBlank(field.at(i)))
            ++i;
    };

    skipBlanks();
    bool negative = false;
    if (i < n && (field.at(i) == QLatin1Char('+') || field.at(i) == QLatin1Char('-'))) {
        negative = field.at(i) == QLatin1Char('-');
        ++i;
    }

    // The digits from the first that is not a zero (leading zeros carry nothing), and how many
    // of them stand before the point; a zero left out after the point puts the digits that
    // follow it one place further from the point. Kept on the stack: this runs for every step.
    QVarLengthArray<char, 32> digits;
    bool pointSeen = false;
    qsizetype wholeDigits = 0;
    for (;;) {
        skipBlanks();
        if (i >= n)
            break;
        const QChar c = field.at(i);
        if (isDigit(c)) {
            if (!digits.isEmpty() || c != QLatin1Char('0'))
                digits.append(static_cast<char>(c.unicode()));
            else if (pointSeen)
                --wholeDigits;
            ++i;
        } else if (c == QLatin1Char('.') && !pointSeen) {
            pointSeen = true;
            wholeDigits = digits.size();
            ++i;
        } else {
            break;
        }
    }
    if (!pointSeen)
        wholeDigits = digits.size();

    // Exponent, taken only when a digit follows the "e" and its sign.
    if (i < n && (field.at(i) == QLatin1Char('e') || field.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        auto skip = [&] {
            while (j < n && isBlank(field.at(j)))
                ++j;
        };
        skip();
        bool expNegative = false;
        if (j < n && (field.at(j) == QLatin1Char('+') || field.at(j) == QLatin1Char('-'))) {
            expNegative = field.at(j) == QLatin1Char('-');
            ++j;
            skip();
        }
        if (j < n && isDigit(field.at(j))) {
            qint64 exponent = 0;
            while (j < n && (isDigit(field.at(j)) || isBlank(field.at(j)))) {
                if (isDigit(field.at(j)) && exponent < 1'000'000)
                    exponent = exponent * 10 + field.at(j).digitValue();
                ++j;
            }
            wholeDigits += expNegative ? -exponent : exponent;
        }
    }

    if (digits.isEmpty())
        return std::uint8_t{0}; // no number, or a zero

    // Whole part and the first fraction digits, then the half-to-even rule.
    const qsizetype len = digits.size();
    if (wholeDigits > 3)
        return std::nullopt; // 1000 or more
    int whole = 0;
    for (qsizetype k = 0; k < wholeDigits; ++k)
        whole = whole * 10 + (k < len ? digits.at(k) - '0' : 0);
    // The fraction starts -wholeDigits zeros after the point when wholeDigits is negative.
    const qsizetype fractionStart = wholeDigits;
    auto fractionDigit = [&](qsizetype k) { // k-th digit after the point, from 0
        const qsizetype at = fractionStart + k;
        return at >= 0 && at < len ? digits.at(at) - '0' : 0;
    };
    const int first = fractionDigit(0);
    bool up = first > 5;
    if (first == 5) {
        bool beyondHalf = false;
        for (qsizetype at = std::max<qsizetype>(fractionStart + 1, 0); at < len; ++at)
            if (digits.at(at) != '0')
                beyondHalf = true;
        up = beyondHalf || whole % 2 == 1;
    }
    const int rounded = whole + (up ? 1 : 0);
    if (rounded == 0)
        return std::uint8_t{0}; // also a negative number that rounds to zero
    if (negative || rounded > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(rounded);
}

} // namespace

QString formatStepLine(int stepNumber, const Settings &settings) {
    QString mask;
    for (bool on : settings.channels)
        mask += on ? QLatin1Char('1') : QLatin1Char('0');
    return zeroPadded(stepNumber, 3) + QStringLiteral("  :  ") +
           signedNumberText(settings.powerCode) + QStringLiteral("       :    ") +
           zeroPadded(settings.seconds, 2) + QStringLiteral("  :  ") +
           signedNumberText(settings.direction) + QStringLiteral(" :   ") +
           zeroPadded(settings.frequency, 2) + QStringLiteral("   :  ") + mask;
}

DecodedStep decodeStepLine(const QString &line) {
    countStepsLookedAt(1);
    // Step, Power, Time, Dir, FRQ, and what follows the fifth colon: the mask.
    // Views into the line: decoding copies nothing.
    std::array<std::optional<QStringView>, 6> fields;
    const QStringView text(line);
    qsizetype from = 0;
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (from < 0)
            break; // the line ends before this field
        const qsizetype colon = f + 1 < fields.size() ? text.indexOf(QLatin1Char(':'), from) : -1;
        fields[f] = colon < 0 ? text.sliced(from) : text.sliced(from, colon - from);
        from = colon < 0 ? -1 : colon + 1;
    }

    DecodedStep step;
    step.wellFormed = fields[5].has_value();
    auto number = [&](std::size_t f) -> std::optional<std::uint8_t> {
        if (!fields[f])
            return std::nullopt;
        return readByte(fields[f]->trimmed());
    };
    step.power = number(1);
    step.time = number(2);
    step.direction = number(3);
    step.frequency = number(4);
    if (fields[5]) {
        const QStringView mask = fields[5]->trimmed();
        for (qsizetype k = 0; k < 4 && k < mask.size(); ++k)
            if (mask.at(k) == QLatin1Char('1'))
                step.mask |= static_cast<std::uint8_t>(1u << (k + 1));
    }
    return step;
}

} // namespace kx
