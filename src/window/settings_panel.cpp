// The settings panel: the number displays follow their scroll bars.
#include "program/number_text.h"
#include "window/mainform.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

kx::Settings MainForm::readSettings() const {
    kx::Settings s;
    // Each option of a group is asked in turn; the selected one gives the code.
    for (std::size_t i = 0; i < pwr.size(); ++i)
        if (pwr[i]->isChecked())
            s.powerCode = static_cast<int>(i) + 1;
    s.direction = dcw[1]->isChecked() ? 1 : 0;
    s.seconds = sec->value();
    s.frequency = frq->value();
    for (std::size_t i = 0; i < MK.size(); ++i)
        s.channels[i] = MK[i]->checkState() == Qt::Checked;
    s.lastStep = Check1->checkState() == Qt::Checked;
    s.loop = lp->checkState() == Qt::Checked;
    s.runTimeMinutes = maxt->value();
    return s;
}

void MainForm::on_frq_valueChanged(int value) {
    frqtxt->setText(kx::signedNumberText(value));
}

void MainForm::on_sec_valueChanged(int value) {
    sectxt->setText(kx::signedNumberText(value));
}

void MainForm::on_maxt_valueChanged(int value) {
    mt->setText(tr("%1 minutes").arg(kx::signedNumberText(value)));
}
