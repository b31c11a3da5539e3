// The text a modal box or dialog shows, for a test or benchmark that meets one it did not expect
// and says what it saw.
#pragma once

#include <QAbstractButton>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace kxtest {

// Its class, name and title; for a message box also its text, informative text and buttons.
inline QString describeDialog(QWidget *dialog) {
    QString what = QStringLiteral("%1 \"%2\" (%3)")
                       .arg(QString::fromLatin1(dialog->metaObject()->className()),
                            dialog->objectName(), dialog->windowTitle());
    if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
        what += QStringLiteral(": ") + box->text();
        if (!box->informativeText().isEmpty())
            what += QStringLiteral(" / ") + box->informativeText();
        QStringList buttons;
        for (QAbstractButton *b : box->buttons())
            buttons << b->text();
        what += QStringLiteral(" [") + buttons.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return what;
}

} // namespace kxtest
