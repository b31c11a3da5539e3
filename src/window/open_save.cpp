// Program files: "Open a KX file" loads a file into the program text, "Save a KX file" writes
// the program text to a file chosen in the dialog, "Save" to the file it came from or was saved
// to last. Files hold one byte per character, and the text followed by CR LF.
#include "program/latin1_check.h"
#include "program/line_reader.h"
#include "program/program_file_io.h"
#include "window/mainform.h"
#include "window/recent_files.h"
#include "window/text_box.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

namespace {

// A file saved under a name without ".kxc" is saved as typed; Open can still show it.
QStringList fileFilters(QFileDialog::AcceptMode mode) {
    QStringList filters{MainForm::tr("KX Control Files (*.kxc)")};
    if (mode == QFileDialog::AcceptOpen)
        filters << MainForm::tr("All files (*)");
    return filters;
}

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
    const QStringList filters = fileFilters(mode);
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters.first());
    dialog->setDefaultSuffix(QString());
    dialog->setAcceptMode(mode);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The window asks itself before it replaces a file (mayReplace), the same way whichever
    // dialog the desktop gives.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The list of names that match what was typed is a window of its own: Return accepts the
    // dialog without closing it, and it would stay on the screen over the main window and take
    // the next click.
    for (QCompleter *completer : dialog->findChildren<QCompleter *>())
        if (QAbstractItemView *list = completer->popup())
            list->hide();
    if (!accepted)
        return QString();
    return dialog->selectedFiles().value(0);
}

// Asks whether the file chosen for saving, which exists, may be replaced. True to replace it.
bool mayReplace(QWidget *parent, const QString &path) {
    const QFileInfo file(path);
    QMessageBox box(QMessageBox::Warning, MainForm::AppTitle,
                    MainForm::tr("\"%1\" already exists in \"%2\".")
                        .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath())),
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("replaceFile"));
    box.setInformativeText(MainForm::tr("Replace it with the program?"));
    QPushButton *replace = box.addButton(MainForm::tr("Replace"), QMessageBox::AcceptRole);
    replace->setObjectName(QStringLiteral("replaceFileYes"));
    QPushButton *keep = box.addButton(MainForm::tr("Cancel"), QMessageBox::RejectRole);
    keep->setObjectName(QStringLiteral("replaceFileNo"));
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == replace;
}

void reportFailure(QWidget *parent, const QString &what, const QString &path,
                   const QString &reason) {
    QMessageBox box(
        QMessageBox::Warning, MainForm::AppTitle,
        MainForm::tr("%1 \"%2\":\n%3").arg(what, QDir::toNativeSeparators(path), reason),
        QMessageBox::Ok, parent);
    box.exec();
}

// Asks whether the characters a program file cannot hold may be saved as "?". True to save.
bool saveAsQuestionMarks(QWidget *parent, const QString &path,
                         const QList<kx::UnwritableCharacter> &found) {
    constexpr int Listed = 10;
    QStringList lines;
    for (qsizetype i = 0; i < found.size() && i < Listed; ++i)
        lines << kx::describe(found.at(i));
    if (found.size() > Listed)
        lines << MainForm::tr("and %1 more").arg(found.size() - Listed);
    const QString listed = lines.join(QLatin1Char('\n'));
    const QString file = QDir::toNativeSeparators(path);
    const QString question =
        found.size() == 1
            ? MainForm::tr("A program file holds one byte per character, and one character of "
                           "the program cannot be held in one:\n%1\n\nSave it as \"?\" in "
                           "\"%2\", or cancel and leave the file as it is?")
                  .arg(listed, file)
            : MainForm::tr("A program file holds one byte per character, and %1 characters of "
                           "the program cannot be held in one:\n%2\n\nSave them as \"?\" in "
                           "\"%3\", or cancel and leave the file as it is?")
                  .arg(found.size())
                  .arg(listed, file);
    QMessageBox box(QMessageBox::Warning, MainForm::AppTitle, question,
                    QMessageBox::Save | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("unwritableCharacters"));
    box.button(QMessageBox::Save)->setText(MainForm::tr("Save with \"?\""));
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Save;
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
    loadProgramFile(path);
}

bool MainForm::openProgramFile(const QString &path) {
    if (programCommandInProgress())
        return false; // the program box belongs to the run or upload
    if (!mayDropProgram(tr("Save the program before opening another one?")))
        return false;
    return loadProgramFile(QFileInfo(path).absoluteFilePath());
}

bool MainForm::loadProgramFile(const QString &path) {
    // The whole file is read before the program text is touched: a file that cannot be read
    // leaves the program as it was.
    const kx::ProgramFileRead read = kx::readProgramFile(path);
    if (read.result != kx::ProgramFileRead::Result::Read) {
        m_recentFiles->forget(path);
        reportFailure(this,
                      read.result == kx::ProgramFileRead::Result::CannotRead ? tr("Cannot read")
                                                                             : tr("Cannot open"),
                      path, kx::programFileReadProblem(read));
        return false;
    }
    // The file's lines joined by CR LF, none after the last; the step counter stays.
    kx::setTextOf(prg, kx::programTextOfFile(read.bytes));
    m_recentFiles->remember(path);
    m_programFile = path;
    prg->document()->setModified(false);
    emit programFileChanged();
    return true;
}

void MainForm::on_stc_triggered() {
    if (programCommandInProgress())
        return; // the program box belongs to the run or upload
    saveProgram(kx::textOf(prg));
}

void MainForm::on_saveToFile_triggered() {
    if (programCommandInProgress())
        return; // the program box belongs to the run or upload
    // To the file the program came from or went to last; the dialog only before there is one.
    if (m_programFile.isEmpty())
        saveProgram(kx::textOf(prg));
    else
        writeProgram(m_programFile, kx::textOf(prg));
}

bool MainForm::saveProgram(const QString &text) {
    const QString path = askForFile(CommonDialog1, tr("Save KX control Program"),
                                    QFileDialog::AcceptSave, m_recentFiles->folder());
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path) && !mayReplace(this, path))
        return false; // the file stays as it was
    return writeProgram(path, text);
}

bool MainForm::writeProgram(const QString &path, const QString &text) {
    QString written = text;
    const QList<kx::UnwritableCharacter> unwritable = kx::unwritableCharacters(text);
    if (!unwritable.isEmpty()) {
        if (!saveAsQuestionMarks(this, path, unwritable))
            return false; // the file stays as it was
        written = kx::withUnwritableAsQuestionMarks(text);
    }
    QString error;
    if (!kx::writeProgramFile(path, kx::fileOfProgramText(written), &error)) {
        reportFailure(this, tr("Cannot save"), path, error);
        return false;
    }
    m_recentFiles->remember(path);
    m_programFile = path;
    // With characters saved as "?" the box still differs from the file.
    prg->document()->setModified(!unwritable.isEmpty());
    emit programFileChanged();
    return true;
}
