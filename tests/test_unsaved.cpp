// A program that differs from its file is not lost without a question: closing the window,
// "End Program" and "Open a KX file" ask whether to save it, with the controller attached or
// not, and closing during a run or upload asks first whether to stop it.
#include "program/program_text.h"
#include "support/answers.h"
#include "support/programs.h"
#include "support/rig.h"
#include "window/text_box.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

using namespace kxtest;

namespace {

using kxtest::L1;
using kxtest::L2;
using kxtest::L3;
using kxtest::program;

bool writeFile(const QString &path, const QString &text) {
    QFile f(path);
    const QByteArray bytes = (text + QStringLiteral("\r\n")).toLatin1();
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray contentsOf(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// "End Program" calls for the application's end; under the test there is no main loop to end,
// but the request stays pending and would make every later dialog return at once.
void clearEndRequest() {
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// Runs what a Program menu item does. While no controller is attached, and during a run or
// upload, the menu and its items are disabled, out of the operator's reach by mouse and by key;
// the item's signal is then emitted directly, to run its handler and show what it would ask.
void runItem(QAction *item) {
    if (item->isEnabled())
        item->trigger();
    else
        emit item->triggered(false);
}

enum class Act { Close, EndProgram, Open };
enum class Start { Fresh, Steps, Opened, OpenedEdited }; // what the program box holds
enum class Reply { None, Save, SaveCancelled, SaveFails, Discard, Cancel };

const char *nameOf(Act a) {
    return a == Act::Close ? "close" : a == Act::EndProgram ? "end program" : "open";
}
const char *nameOf(Start s) {
    switch (s) {
    case Start::Fresh:
        return "fresh";
    case Start::Steps:
        return "unsaved steps";
    case Start::Opened:
        return "opened";
    case Start::OpenedEdited:
        return "opened, then a step";
    }
    return "";
}
const char *nameOf(Reply r) {
    switch (r) {
    case Reply::None:
        return "no question";
    case Reply::Save:
        return "save";
    case Reply::SaveCancelled:
        return "save, dialog cancelled";
    case Reply::SaveFails:
        return "save fails";
    case Reply::Discard:
        return "discard";
    case Reply::Cancel:
        return "cancel";
    }
    return "";
}

QString buttonFor(Reply r) {
    switch (r) {
    case Reply::Save:
    case Reply::SaveCancelled:
    case Reply::SaveFails:
        return QStringLiteral("saveProgram");
    case Reply::Discard:
        return QStringLiteral("discardProgram");
    default:
        return QStringLiteral("keepProgram");
    }
}

// A window on an emulated controller, shown, with a folder for program files.
struct Window : Rig {
    Window() {
        form->replyLimits.secondsScale = 0.001;
        form->replyLimits.grace = std::chrono::milliseconds(400);
        form->show();
        exposed = QTest::qWaitForWindowExposed(form.get());
        openedPath = dir.filePath(QStringLiteral("opened.kxc"));
        otherPath = dir.filePath(QStringLiteral("other.kxc"));
        savedPath = dir.filePath(QStringLiteral("saved.kxc"));
        missingPath = dir.filePath(QStringLiteral("missing/saved.kxc"));
        goneFolder = dir.filePath(QStringLiteral("gone"));
        gonePath = dir.filePath(QStringLiteral("gone/opened.kxc"));
        written = dir.isValid() && writeFile(openedPath, program({L1})) &&
                  writeFile(otherPath, program({L2, L3})) && QDir().mkdir(goneFolder) &&
                  writeFile(gonePath, program({L1}));
    }
    QString text() const { return kx::textOf(form->prg); }
    // Opens path through the real dialog; the box must not differ from its file.
    bool open(const QString &path) {
        Answers answers;
        answers.on(QStringLiteral("CommonDialog1"), chooseFile(path));
        form->otc->trigger();
        return answers.asked == QStringList{QStringLiteral("CommonDialog1")};
    }
    bool unplug() {
        transport->unplug(device);
        return QTest::qWaitFor([this] { return form->cstat == 0; }, 5000);
    }

    QTemporaryDir dir;
    QString openedPath, otherPath, savedPath, missingPath, goneFolder, gonePath;
    bool exposed = false, written = false;
};

} // namespace

class UnsavedTest : public QObject {
    Q_OBJECT
private slots:
    void questionBeforeTheProgramGoes_data();
    void questionBeforeTheProgramGoes();
    void undoBackToTheFileAsksNothing();
    void closeDuringCommand_data();
    void closeDuringCommand();
};

void UnsavedTest::questionBeforeTheProgramGoes_data() {
    QTest::addColumn<int>("act");
    QTest::addColumn<bool>("plugged");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("reply");
    QTest::addColumn<bool>("goesOn"); // the window closes, the program ends, the file opens
    auto row = [](Act a, bool plugged, Start s, Reply r, bool goesOn) {
        QTest::addRow("%s, %s, %s: %s", nameOf(a), plugged ? "attached" : "unplugged", nameOf(s),
                      nameOf(r))
            << int(a) << plugged << int(s) << int(r) << goesOn;
    };
    // "End Program" and "Open" are in the Program menu, out of the operator's reach while no
    // controller is attached; their handlers are run all the same, to show that nothing in the
    // question depends on the controller.
    for (Act a : {Act::Close, Act::EndProgram, Act::Open}) {
        for (bool plugged : {true, false}) {
            row(a, plugged, Start::Fresh, Reply::None, true);
            row(a, plugged, Start::Opened, Reply::None, true);
            row(a, plugged, Start::Steps, Reply::Save, true);
            row(a, plugged, Start::Steps, Reply::SaveCancelled, false);
            row(a, plugged, Start::Steps, Reply::SaveFails, false);
            row(a, plugged, Start::Steps, Reply::Discard, true);
            row(a, plugged, Start::Steps, Reply::Cancel, false);
            // Save writes to the program's own file; cancelled here at the question about a
            // character a file cannot hold, failed where the file's folder has gone.
            row(a, plugged, Start::OpenedEdited, Reply::Save, true);
            row(a, plugged, Start::OpenedEdited, Reply::SaveCancelled, false);
            row(a, plugged, Start::OpenedEdited, Reply::SaveFails, false);
            row(a, plugged, Start::OpenedEdited, Reply::Discard, true);
            row(a, plugged, Start::OpenedEdited, Reply::Cancel, false);
        }
    }
}

void UnsavedTest::questionBeforeTheProgramGoes() {
    QFETCH(int, act);
    QFETCH(bool, plugged);
    QFETCH(int, start);
    QFETCH(int, reply);
    QFETCH(bool, goesOn);
    Window w;
    QVERIFY(w.exposed && w.written);
    MainForm &f = *w.form;
    const auto s = static_cast<Start>(start);
    const auto r = static_cast<Reply>(reply);
    const auto a = static_cast<Act>(act);
    // A program with a file of its own is saved to that file with no dialog: a save that fails
    // is one into a folder that has gone since the file was opened.
    const bool hasFile = s == Start::Opened || s == Start::OpenedEdited;
    const bool fileGoes = s == Start::OpenedEdited && r == Reply::SaveFails;
    const QString ownFile = fileGoes ? w.gonePath : w.openedPath;
    if (hasFile)
        QVERIFY(w.open(ownFile));
    if (s == Start::Steps)
        for (int i = 0; i < 2; ++i)
            f.Command7->click();
    if (s == Start::OpenedEdited) {
        f.Command7->click();
        if (r == Reply::SaveCancelled) {
            // Typed at the end: a character a program file cannot hold, which Save asks about.
            f.prg->setFocus();
            f.prg->moveCursor(QTextCursor::End);
            QTest::sendKeyEvent(QTest::Click, f.prg, Qt::Key_unknown, QString(QChar(0x20AC)),
                                Qt::NoModifier);
            QVERIFY(w.text().endsWith(QChar(0x20AC)));
        }
    }
    if (fileGoes) {
#ifdef Q_OS_WIN
        QSKIP("the failing save is made by removing the file's folder, which did not make the "
              "save fail under Wine; test_file_limits fails a save there with its target held "
              "open");
#endif
        QVERIFY(QDir(w.goneFolder).removeRecursively());
    }
    const QString before = w.text();
    if (!plugged) {
        QVERIFY(w.unplug());
        QVERIFY(!f.pgc->isEnabled());
        QVERIFY(!f.epg->isEnabled() && !f.otc->isEnabled());
    }

    // The file dialogs that follow the question, in order: the question's Save, then Open's.
    QStringList paths;
    if (!hasFile) {
        if (r == Reply::Save)
            paths << w.savedPath;
        else if (r == Reply::SaveCancelled)
            paths << QString();
        else if (r == Reply::SaveFails)
            paths << w.missingPath;
    }
    if (a == Act::Open)
        paths << w.otherPath;
    QStringList dialogTitles;
    Answers answers; // anything else shown is recorded and rejected
    answers.on(QStringLiteral("unsavedProgram"), press(buttonFor(r)));
    answers.on(QStringLiteral("CommonDialog1"), [&](QDialog *d) {
        dialogTitles << d->windowTitle();
        chooseFile(paths.value(dialogTitles.size() - 1))(d);
    });
    answers.on(QString(), pressOk()); // the report of a failed save
    answers.on(QStringLiteral("unwritableCharacters"), [](QDialog *d) {
        qobject_cast<QMessageBox *>(d)->button(QMessageBox::Cancel)->click();
    });

    QSignalSpy ended(&f, &MainForm::programEnded);
    const int detaches = HidLink::disconnectCount();
    bool closed = false;
    if (a == Act::Close)
        closed = f.close();
    else if (a == Act::EndProgram)
        runItem(f.epg);
    else
        runItem(f.otc);
    if (!ended.isEmpty())
        clearEndRequest();

    // What was asked.
    QCOMPARE(answers.unanswered, QStringList());
    QCOMPARE(answers.count(QStringLiteral("unsavedProgram")), r == Reply::None ? 0 : 1);
    if (r != Reply::None) {
        const QString question = a == Act::Close        ? QStringLiteral("closing")
                                 : a == Act::EndProgram ? QStringLiteral("ending")
                                                        : QStringLiteral("opening another one");
        const QString why = s == Start::Steps
                                ? QStringLiteral("The program has not been saved.")
                                : QStringLiteral("The program has changed since it was opened "
                                                 "or saved.");
        QCOMPARE(answers.texts.first(),
                 QStringLiteral("Save the program before %1?\n%2").arg(question, why));
    }
    QStringList titles;
    if (!hasFile && (r == Reply::Save || r == Reply::SaveCancelled || r == Reply::SaveFails))
        titles << QStringLiteral("Save KX control Program"); // the dialog of "Save a KX file"
    if (a == Act::Open && goesOn)
        titles << QStringLiteral("Open KX control Program");
    QCOMPARE(dialogTitles, titles);
    const bool failureShown =
        answers.texts.size() > 1 && answers.texts.at(1).startsWith(QStringLiteral("Cannot save"));
    QCOMPARE(failureShown, r == Reply::SaveFails);
    if (failureShown)
        QVERIFY2(answers.texts.at(1).contains(
                     QDir::toNativeSeparators(fileGoes ? w.gonePath : w.missingPath)),
                 qPrintable(answers.texts.at(1)));
    QCOMPARE(answers.count(QStringLiteral("unwritableCharacters")),
             hasFile && r == Reply::SaveCancelled ? 1 : 0);

    // What was saved: the program as the box held it, to its own file when it had one.
    const bool savedToOwnFile = hasFile && r == Reply::Save;
    QCOMPARE(QFileInfo::exists(w.savedPath), !hasFile && r == Reply::Save);
    if (!hasFile && r == Reply::Save)
        QCOMPARE(contentsOf(w.savedPath), (before + QStringLiteral("\r\n")).toLatin1());
    QVERIFY(!QFileInfo::exists(w.missingPath));
    QVERIFY(!QFileInfo::exists(w.goneFolder) || !fileGoes);
    QCOMPARE(contentsOf(w.openedPath),
             ((savedToOwnFile ? before : program({L1})) + QStringLiteral("\r\n")).toLatin1());

    // Whether it went on.
    switch (a) {
    case Act::Close:
        QCOMPARE(closed, goesOn);
        QCOMPARE(f.isVisible(), !goesOn);
        QCOMPARE(HidLink::disconnectCount(), detaches + (goesOn ? 1 : 0));
        break;
    case Act::EndProgram:
        QCOMPARE(ended.count(), goesOn ? 1 : 0);
        QCOMPARE(HidLink::disconnectCount(), detaches + (goesOn ? 1 : 0));
        break;
    case Act::Open:
        QCOMPARE(w.text(), goesOn ? program({L2, L3}) : before);
        break;
    }
    if (!goesOn) {
        // Nothing was lost, and the window goes on as it was.
        QCOMPARE(w.text(), before);
        QCOMPARE(w.transport->started(), true);
        QCOMPARE(f.cstat, plugged ? 1 : 0);
        QVERIFY(f.prg->document()->isModified());
    }
    if (a == Act::Open && goesOn) {
        // The newly opened program is its file: the next Open asks nothing.
        QVERIFY(!f.prg->document()->isModified());
        answers.texts.clear();
        paths = QStringList{w.openedPath};
        dialogTitles.clear();
        runItem(f.otc);
        QCOMPARE(answers.count(QStringLiteral("unsavedProgram")), r == Reply::None ? 0 : 1);
        // The opened file, as it was or as the question's Save wrote it.
        QCOMPARE(w.text(), savedToOwnFile ? before : program({L1}));
    }
}

void UnsavedTest::undoBackToTheFileAsksNothing() {
    Window w;
    QVERIFY(w.exposed && w.written);
    MainForm &f = *w.form;
    QVERIFY(w.open(w.openedPath));
    // A step and Clear, both undone: the box is its file again.
    f.Command7->click();
    f.Command11->click();
    QVERIFY(f.prg->document()->isModified());
    f.prg->undo();
    f.prg->undo();
    QCOMPARE(w.text(), program({L1}));
    QVERIFY(!f.prg->document()->isModified());
    Answers answers;
    QVERIFY(f.close());
    QCOMPARE(answers.asked, QStringList());
}

namespace {

enum class Command { Run, Upload };

} // namespace

void UnsavedTest::closeDuringCommand_data() {
    QTest::addColumn<int>("act");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<int>("reply"); // to the program question that follows Stop
    QTest::addColumn<bool>("goesOn");
    for (Command c : {Command::Run, Command::Upload}) {
        const char *cn = c == Command::Run ? "run" : "upload";
        for (Act a : {Act::Close, Act::EndProgram}) {
            QTest::addRow("%s, %s: cancel keeps it going", nameOf(a), cn)
                << int(a) << int(c) << false << int(Reply::None) << false;
            QTest::addRow("%s, %s: stop, discard", nameOf(a), cn)
                << int(a) << int(c) << true << int(Reply::Discard) << true;
        }
        QTest::addRow("close, %s: stop, save", cn)
            << int(Act::Close) << int(c) << true << int(Reply::Save) << true;
        QTest::addRow("close, %s: stop, cancel", cn)
            << int(Act::Close) << int(c) << true << int(Reply::Cancel) << false;
    }
}

void UnsavedTest::closeDuringCommand() {
    QFETCH(int, act);
    QFETCH(int, command);
    QFETCH(bool, stop);
    QFETCH(int, reply);
    QFETCH(bool, goesOn);
    const auto a = static_cast<Act>(act);
    const bool run = static_cast<Command>(command) == Command::Run;
    Window w;
    QVERIFY(w.exposed && w.written);
    MainForm &f = *w.form;
    const QString text = program({L1, L2, L3});
    kx::setTextOf(f.prg, text); // never saved
    w.transport->model(w.device)->setExtraDelay(std::chrono::milliseconds(50));
    const int reports = run ? 3 : 4; // an upload sends Set Up first

    QStringList boxWhenAsked;
    qsizetype sentAtStop = -1;
    const qsizetype framesBefore = w.frames().size();
    Answers answers;
    answers.on(QStringLiteral("commandInProgress"), [&](QDialog *d) {
        boxWhenAsked << w.text();
        sentAtStop = w.frames().size() - framesBefore;
        press(stop ? QStringLiteral("stopCommand") : QStringLiteral("keepCommand"))(d);
    });
    answers.on(QStringLiteral("unsavedProgram"), [&](QDialog *d) {
        boxWhenAsked << w.text();
        press(buttonFor(static_cast<Reply>(reply)))(d);
    });
    answers.on(QStringLiteral("CommonDialog1"), chooseFile(w.savedPath));

    // After the first report of the command has gone out, its reply still owed.
    bool closed = false, wasInProgress = false, endProgramReachable = true;
    QSignalSpy ended(&f, &MainForm::programEnded);
    QObject scope;
    QObject::connect(w.transport, &kx::EmulatedTransport::frameWritten, &scope,
                     [&](const QString &, const QByteArray &) {
                         if (w.frames().size() - framesBefore != 1)
                             return;
                         QTimer::singleShot(0, &scope, [&] {
                             wasInProgress = f.programCommandInProgress();
                             endProgramReachable = f.epg->isEnabled();
                             if (a == Act::Close)
                                 closed = f.close();
                             else
                                 runItem(f.epg);
                         });
                     });
    QSignalSpy finished(&f.programEngine(), &kx::ProgramEngine::finished);
    const int detaches = HidLink::disconnectCount();
    if (run)
        f.Command6->click();
    else
        f.ucf->trigger();
    QVERIFY(finished.wait(5000));
    QTest::qWait(50);
    if (!ended.isEmpty())
        clearEndRequest();

    QVERIFY(wasInProgress);
    QVERIFY(!endProgramReachable); // neither by menu nor by key during the command
    QCOMPARE(answers.unanswered, QStringList());
    QStringList asked{QStringLiteral("commandInProgress")};
    if (stop)
        asked << QStringLiteral("unsavedProgram");
    if (static_cast<Reply>(reply) == Reply::Save)
        asked << QStringLiteral("CommonDialog1");
    QCOMPARE(answers.asked, asked);
    QCOMPARE(answers.texts.first(),
             (run ? QStringLiteral("The program is running on the controller.\n")
                  : QStringLiteral("The program is being uploaded to the controller.\n")) +
                 (a == Act::Close ? QStringLiteral("Stop it and close the window?")
                                  : QStringLiteral("Stop it and end the program?")));
    // The program question is about the program, not the lines the command had taken: Stop
    // ended the command and gave the box its program back first.
    if (stop)
        QCOMPARE(boxWhenAsked.last(), text);
    const auto end = finished.first().first().value<kx::ProgramEngine::End>();
    if (stop) {
        QCOMPARE(end, kx::ProgramEngine::End::Closed);
        QVERIFY(sentAtStop >= 1 && sentAtStop < reports);
        QCOMPARE(w.frames().size() - framesBefore, sentAtStop); // nothing after the Stop
    } else {
        // Cancel: the command went on to its end.
        QCOMPARE(end, kx::ProgramEngine::End::Done);
        QCOMPARE(w.frames().size() - framesBefore, reports);
    }
    QCOMPARE(w.text(), text);
    if (static_cast<Reply>(reply) == Reply::Save)
        QCOMPARE(contentsOf(w.savedPath), (text + QStringLiteral("\r\n")).toLatin1());
    else
        QVERIFY(!QFileInfo::exists(w.savedPath));

    if (a == Act::Close)
        QCOMPARE(closed, goesOn);
    else
        QCOMPARE(ended.count(), goesOn ? 1 : 0);
    QCOMPARE(HidLink::disconnectCount(), detaches + (goesOn ? 1 : 0));
    if (goesOn)
        return;
    // Kept: the window is idle again, and its program still counts as unsaved.
    QVERIFY(w.idle());
    answers.asked.clear();
    answers.on(QStringLiteral("unsavedProgram"), press(QStringLiteral("discardProgram")));
    QVERIFY(f.close());
    QCOMPARE(answers.asked, QStringList{QStringLiteral("unsavedProgram")});
}

QTEST_MAIN(UnsavedTest)
#include "test_unsaved.moc"
