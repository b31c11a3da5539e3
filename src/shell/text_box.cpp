#include "text_box.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace kx {

QString textOf(const QPlainTextEdit *box) {
    // Block by block, so that characters such as the no-break space stay as they are
    // (toPlainText would turn it into a blank).
    QString text;
    const QTextDocument *doc = box->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block != doc->begin())
            text += QLatin1String("\r\n");
        text += block.text();
    }
    return text;
}

void setTextOf(QPlainTextEdit *box, const QString &text) {
    QString paragraphs = text;
    paragraphs.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    paragraphs.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box->setPlainText(paragraphs);
}

} // namespace kx
