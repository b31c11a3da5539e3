// Handlers of controls whose commands are not built yet: they do nothing.
// Each moves to its own subsystem's folder when that subsystem is built.
#include "shell/mainform.h"

void MainForm::on_Command6_clicked() {}
void MainForm::on_ucf_triggered() {}
