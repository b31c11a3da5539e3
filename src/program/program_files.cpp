// Program files: "Open a KX file" loads a file into the program text, "Save a KX file" writes
// the program text to a file. Files hold one byte per character, and the text followed by CR LF.
#include "program/line_reader.h"
#include "shell/mainform.h"
#include "shell/recent_files.h"
#include "shell/text_box.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTextDocument>

namespace {

// The dialog as both actions set it up: no name chosen yet, the folder last used (or the
// dialog's own), no extension added.
QString askForFile(QFileDialog *dialog, const QString &title, QFileDialog::AcceptMode mode,
                   const QString &folder) {
    if (!folder.isEmpty())
        dialog->setDirectory(folder);
    else if (!dialog->directory().exists())
        dialog->setDirectory(QDir::currentPath()); // its folder has gone since its last use
    // No name offered: selectFile ignores an empty name, so the name field is emptied itself.
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->clear();
    dialog->setWindowTitle(title);
    dialog->setNameFilter(MainForm::tr("KX Control Files (*.kxc)"));
    dialog->setDefaultSuffix(QString());
    dialog->setAcceptMode(mode);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Saving over an existing file asks nothing.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog->exec() != QDialog::Accepted)
        return QString();
    return dialog->selectedFiles().value(0);
}

void reportFailure(QWidget *parent, const QString &what, const QString &path,
                   const QString &reason) {
    QMessageBox box(
        QMessageBox::Warning, MainForm::AppTitle,
        MainForm::tr("%1 \"%2\":\n%3").arg(what, QDir::toNativeSeparators(path), reason),
        QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

void MainForm::on_otc_triggered() {
    if (programCommandInProgress())
        return; // the program box belongs to the run or upload
    // A file chosen under "Recent files" is opened without the dialog. It is taken before the
    // question, so that a cancelled question leaves no chosen file behind for the next Open.
    QString path = m_recentFiles->takeChosen();
    if (!mayDropProgram(tr("Save the program before opening another one?")))
        return;
    if (path.isEmpty())
        path = askForFile(CommonDialog1, tr("Open KX control Program"), QFileDialog::AcceptOpen,
                          m_recentFiles->folder());
    if (path.isEmpty())
        return;
    // The whole file is read before the program text is touched: a file that cannot be read
    // leaves the program as it was.
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            m_recentFiles->forget(path);
            reportFailure(this, tr("Cannot read"), path, file.errorString());
            return;
        }
    } else {
        m_recentFiles->forget(path);
        reportFailure(this, tr("Cannot open"), path, file.errorString());
        return;
    }
    file.close();
    // The file's lines joined by CR LF, none after the last; the step counter stays.
    kx::setTextOf(prg, kx::programTextOfFile(bytes));
    m_recentFiles->remember(path);
    m_programFile = path;
    prg->document()->setModified(false);
    emit programFileChanged();
}

void MainForm::on_stc_triggered() {
    if (programCommandInProgress())
        return; // the program box belongs to the run or upload
    saveProgram(kx::textOf(prg));
}

bool MainForm::saveProgram(const QString &text) {
    const QString path = askForFile(CommonDialog1, tr("Save KX control Program"),
                                    QFileDialog::AcceptSave, m_recentFiles->folder());
    if (path.isEmpty())
        return false;
    // The file is replaced only by a complete new one.
    QSaveFile file(path);
    const QByteArray bytes = kx::fileOfProgramText(text);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        reportFailure(this, tr("Cannot save"), path, file.errorString());
        return false;
    }
    m_recentFiles->remember(path);
    m_programFile = path;
    prg->document()->setModified(false);
    emit programFileChanged();
    return true;
}
