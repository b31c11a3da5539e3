// Program files: "Open a KX file" loads a file into the program text, "Save a KX file" writes
// the program text to a file. Files hold one byte per character, and the text followed by CR LF.
#include "program/latin1_check.h"
#include "program/line_reader.h"
#include "program/program_file_io.h"
#include "shell/mainform.h"
#include "shell/text_box.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

namespace {

const QString FileFilter = QStringLiteral("KX Control Files (*.kxc)");
// A file saved under a name without ".kxc" is saved as typed; Open can still show it.
const QString AllFilesFilter = QStringLiteral("All files (*)");

// The dialog as both actions set it up: no name chosen yet, its own folder, no extension added.
QString askForFile(QFileDialog *dialog, const QString &title, QFileDialog::AcceptMode mode,
                   const QStringList &filters) {
    // No name offered: selectFile ignores an empty name, so the name field is emptied itself.
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->clear();
    dialog->setWindowTitle(title);
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters.first());
    dialog->setDefaultSuffix(QString());
    dialog->setAcceptMode(mode);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Saving over an existing file asks nothing.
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

void reportFailure(QWidget *parent, const QString &what, const QString &path,
                   const QString &reason) {
    QMessageBox box(
        QMessageBox::Warning, MainForm::AppTitle,
        QStringLiteral("%1 \"%2\":\n%3").arg(what, QDir::toNativeSeparators(path), reason),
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
        lines << QStringLiteral("and %1 more").arg(found.size() - Listed);
    QMessageBox box(
        QMessageBox::Warning, MainForm::AppTitle,
        QStringLiteral("A program file holds one byte per character, and %1 of the program "
                       "cannot be held in one:\n%2\n\nSave %3 as \"?\" in \"%4\", or cancel and "
                       "leave the file as it is?")
            .arg(found.size() == 1 ? QStringLiteral("one character")
                                   : QStringLiteral("%1 characters").arg(found.size()),
                 lines.join(QLatin1Char('\n')),
                 found.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"),
                 QDir::toNativeSeparators(path)),
        QMessageBox::Save | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("unwritableCharacters"));
    box.button(QMessageBox::Save)->setText(QStringLiteral("Save with \"?\""));
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Save;
}

} // namespace

void MainForm::on_otc_triggered() {
    if (programCommandInProgress())
        return; // the program box belongs to the run or upload
    if (!mayDropProgram(QStringLiteral("Save the program before opening another one?")))
        return;
    const QString path = askForFile(CommonDialog1, QStringLiteral("Open KX control Program"),
                                    QFileDialog::AcceptOpen, {FileFilter, AllFilesFilter});
    if (path.isEmpty())
        return;
    // The whole file is read before the program text is touched: a file that cannot be read
    // leaves the program as it was.
    const kx::ProgramFileRead read = kx::readProgramFile(path);
    if (read.result != kx::ProgramFileRead::Result::Read) {
        reportFailure(this,
                      read.result == kx::ProgramFileRead::Result::CannotRead
                          ? QStringLiteral("Cannot read")
                          : QStringLiteral("Cannot open"),
                      path, kx::programFileReadProblem(read));
        return;
    }
    // The file's lines joined by CR LF, none after the last; the step counter stays.
    kx::setTextOf(prg, kx::programTextOfFile(read.bytes));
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
    const QString path = askForFile(CommonDialog1, QStringLiteral("Save KX control Program"),
                                    QFileDialog::AcceptSave, {FileFilter});
    if (path.isEmpty())
        return false;
    QString written = text;
    const QList<kx::UnwritableCharacter> unwritable = kx::unwritableCharacters(text);
    if (!unwritable.isEmpty()) {
        if (!saveAsQuestionMarks(this, path, unwritable))
            return false; // the file stays as it was
        written = kx::withUnwritableAsQuestionMarks(text);
    }
    QString error;
    if (!kx::writeProgramFile(path, kx::fileOfProgramText(written), &error)) {
        reportFailure(this, QStringLiteral("Cannot save"), path, error);
        return false;
    }
    m_programFile = path;
    // With characters saved as "?" the box still differs from the file.
    prg->document()->setModified(!unwritable.isEmpty());
    emit programFileChanged();
    return true;
}
