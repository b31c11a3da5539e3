// Handlers of controls whose commands are not built yet: they do nothing.
// Each moves to its own subsystem's folder when that subsystem is built.
#include "shell/mainform.h"

void MainForm::on_rn_clicked() {}
void MainForm::on_stp_clicked() {}
void MainForm::on_Timer1_timeout() {}
void MainForm::on_Command5_clicked() {}
void MainForm::on_upeeprom_clicked() {}
void MainForm::on_Command1_clicked() {}
void MainForm::on_Command2_clicked() {}
void MainForm::on_Command3_clicked() {}
void MainForm::on_Command4_clicked() {}
void MainForm::on_Command6_clicked() {}
void MainForm::on_ucf_triggered() {}
