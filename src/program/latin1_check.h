// Program files hold one byte per character: the characters from U+0000 to U+00FF. This finds
// the characters of a program text that such a file cannot hold, and gives the text as it can be
// written, each of them turned into "?".
#pragma once

#include <QList>
#include <QString>

namespace kx {

struct UnwritableCharacter {
    int line = 0;      // counted from 1; lines end at CR LF, CR or LF
    int column = 0;    // the character's place on its line, counted from 1
    char32_t code = 0; // the character (a lone surrogate stands for itself)
};

// Every character of text above U+00FF, in order. A character outside the Basic Multilingual
// Plane counts once, though it takes two UTF-16 units.
QList<UnwritableCharacter> unwritableCharacters(const QString &text);

// text with every character above U+00FF turned into one "?", so that toLatin1 keeps the rest.
QString withUnwritableAsQuestionMarks(const QString &text);

// "line 3, character 5: € (U+20AC)".
QString describe(const UnwritableCharacter &c);

} // namespace kx
