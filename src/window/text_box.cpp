#include "text_box.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace kx {

QString textOf(const QPlainTextEdit *box) {
    // The document's raw text, so that characters such as the no-break space stay as they are
    // (toPlainText would turn it into a blank); blocks are separated in it by the paragraph
    // separator. One pass over the text: asking each block for its text costs a search of the
    // document per block, which made reading a program of 100,000 lines grow faster than its
    // length.
    const QString raw = box->document()->toRawText();
    const QStringView rawView(raw);
    QString text;
    text.reserve(raw.size() + raw.count(QChar::ParagraphSeparator));
    qsizetype start = 0;
    for (qsizetype end; (end = raw.indexOf(QChar::ParagraphSeparator, start)) >= 0;
         start = end + 1) {
        text += rawView.sliced(start, end - start);
        text += QLatin1String("\r\n");
    }
    text += rawView.sliced(start);
    return text;
}

void setTextOf(QPlainTextEdit *box, const QString &text) {
    QString paragraphs = text;
    paragraphs.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    paragraphs.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box->setPlainText(paragraphs);
}

} // namespace kx
