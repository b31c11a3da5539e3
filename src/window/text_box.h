// The text of a multi-line box as the program sees it: its paragraphs joined by CR LF.
#pragma once

#include <QString>

class QPlainTextEdit;

namespace kx {

QString textOf(const QPlainTextEdit *box);
// A line break in text (CR LF, CR alone or LF alone) starts a new paragraph.
void setTextOf(QPlainTextEdit *box, const QString &text);

} // namespace kx
