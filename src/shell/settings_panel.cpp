// The settings panel: the number displays follow their scroll bars.
#include "shell/mainform.h"
#include "shell/number_text.h"

#include <QLineEdit>

void MainForm::on_frq_valueChanged(int value) {
    frqtxt->setText(kx::signedNumberText(value));
}

void MainForm::on_sec_valueChanged(int value) {
    sectxt->setText(kx::signedNumberText(value));
}

void MainForm::on_maxt_valueChanged(int value) {
    mt->setText(kx::signedNumberText(value) + QStringLiteral(" minutes"));
}
