#include "window/send_check_dialog.h"

#include "program/program_check.h"
#include "window/mainform.h"
#include "window/program_font.h"
#include "window/text_box.h"

#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kx {

bool confirmSend(MainForm *window) {
    const QList<LineProblem> problems = checkProgram(textOf(window->prg));
    if (problems.isEmpty())
        return true;
    QMessageBox box(QMessageBox::Warning, MainForm::AppTitle,
                    MainForm::tr("These lines of the program would be passed over or sent "
                                 "with a value out of range:"),
                    QMessageBox::NoButton, window);
    box.setObjectName(QStringLiteral("sendCheck"));
    box.setTextFormat(Qt::PlainText); // the lines as they stand, whatever they hold
    // The lines below, each on one line in a fixed-width face, so that their columns read as
    // in the program box.
    box.setInformativeText(describeProblems(problems));
    if (auto *lines = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))) {
        lines->setWordWrap(false);
        lines->setFont(fixedFace(window->prg->font().pixelSize()));
    }
    QPushButton *send = box.addButton(MainForm::tr("Send anyway"), QMessageBox::AcceptRole);
    send->setObjectName(QStringLiteral("sendAnyway"));
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    cancel->setText(MainForm::tr("Cancel"));
    cancel->setObjectName(QStringLiteral("dontSend"));
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // A controller unplugged while the question was open has nothing to take the program.
    return box.clickedButton() == send && window->cstat == 1;
}

} // namespace kx
