// What the window offers a desktop user beyond its controls: shortcuts and mnemonics that do
// what their controls do, the Help menu and its windows, the selectable permission advice, and
// the folder and files remembered between starts in the settings file. The settings file lives
// in a temporary XDG_CONFIG_HOME made before the application starts.
#include "device/hidapi_version.h"
#include "support/answers.h"
#include "support/rig.h"
#include "window/help_texts.h"
#include "window/recent_files.h"
#include "window/recent_list.h"
#include "window/text_box.h"

#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>
#include <memory>

using namespace kxtest;

namespace {

QTemporaryDir *configHome = nullptr;

QString settingsPath() {
    return configHome->filePath(QStringLiteral("kxcontrol/kxcontrol.conf"));
}

// Writes bytes as the settings file, so that QSettings sees a new file whatever it read before.
bool writeSettings(const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(settingsPath()).path());
    QFile file(settingsPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    static int later = 0;
    return file.setFileTime(QDateTime::currentDateTime().addSecs(++later),
                            QFileDevice::FileModificationTime);
}

void removeSettings() {
#ifdef Q_OS_WIN
    // Windows keeps them in the registry (the run's own Wine prefix under wine-run).
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("kxcontrol"),
              QStringLiteral("kxcontrol"))
        .clear();
#endif
    QFile::remove(settingsPath());
    QDir(QFileInfo(settingsPath()).path()).removeRecursively();
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A message box or dialog that followed an action, as it was shown.
struct Seen {
    int count = 0;
    QString title;
    QString text;
    QString folder;   // a file dialog's
    int replaced = 0; // times Save asked whether to replace a file, answered Replace
};

// Triggers action; a file dialog that comes gets path typed (or is cancelled for an empty
// path), the question whether to replace a file is answered Replace, a message box is recorded
// and closed.
Seen runAction(QAction *action, const QString &path = QString()) {
    Seen seen;
    std::unique_ptr<ModalAnswerer> next;
    QObject scope; // ends the connection below with this call
    std::function<void(QWidget *)> answerBox = [&](QWidget *modal) {
        if (modal->objectName() == QLatin1String("replaceFile")) {
            ++seen.replaced;
            next = std::make_unique<ModalAnswerer>(answerBox);
            modal->findChild<QAbstractButton *>(QStringLiteral("replaceFileYes"))->click();
            return;
        }
        ++seen.count;
        seen.title = modal->windowTitle();
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box && box->button(QMessageBox::Ok)) {
            seen.text = box->text();
            box->button(QMessageBox::Ok)->click();
        } else {
            modal->close();
        }
    };
    ModalAnswerer answerer([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            answerBox(modal);
            return;
        }
        ++seen.count;
        seen.title = dialog->windowTitle();
        seen.folder = dialog->directory().absolutePath();
        // What comes after the dialog is answered once the dialog has closed: a slow
        // machine may still show it when the next answerer first looks.
        QObject::connect(dialog, &QDialog::finished, &scope,
                         [&] { next = std::make_unique<ModalAnswerer>(answerBox); });
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (path.isEmpty() || !name) {
            dialog->reject();
            return;
        }
        dialog->selectFile(path);
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
        // On a busy machine the dialog once did not take the Return and waited: it is
        // accepted with the name selected, and closed if it still does not take it, so that
        // the test goes on to fail on what it saw.
        QPointer<QFileDialog> open(dialog);
        QTimer::singleShot(1000, &scope, [open, &seen] {
            if (!open || !open->isVisible())
                return;
            static_cast<QDialog *>(open.data())->accept(); // the file dialog's own accept
            if (open && open->isVisible()) {
                seen.title += QStringLiteral(" (the dialog did not take the name)");
                open->reject();
            }
        });
    });
    action->trigger();
    return seen;
}

// The submenu as the operator finds it: the Program menu opening reads the settings file.
QMenu *recentMenu(MainForm &f) {
    emit f.pgc->aboutToShow();
    return f.pgc->findChild<QMenu *>(QStringLiteral("recentFiles"));
}

QStringList recentEntries(MainForm &f) {
    QStringList entries;
    for (QAction *a : recentMenu(f)->actions())
        entries << a->text();
    return entries;
}

// The window shown and active, so that its shortcuts take keys.
bool showActive(MainForm &f) {
    f.show();
    f.activateWindow();
    return QTest::qWaitForWindowActive(&f);
}

// The desktop's key for quitting; where it has none (the offscreen platform), Ctrl+Q.
QKeySequence quitKey() {
    const QKeySequence desktop(QKeySequence::Quit);
    return desktop.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : desktop;
}

const QString Step = QStringLiteral("001  :   1       :    10  :   0 :   20   :  1111");

QString programOf(int steps) {
    QStringList lines{QStringLiteral("                    Program Space     "),
                      QStringLiteral("Step : Power : Time : Dir : FRQ : Mask")};
    for (int i = 0; i < steps; ++i)
        lines << Step;
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    void init();

    void shortcuts_data();
    void shortcuts();
    void mnemonicsOpenTheMenus_data();
    void mnemonicsOpenTheMenus();
    void saveKeys();

    void helpStaysLast();
    void accessHelpNamesTheInstalledRule();
    void helpWindows_data();
    void helpWindows();
    void shortcutsWindowListsTheKeys();
    void aboutNamesTheVersions();
    void permissionAdviceCanBeSelected();

    void recentListRules();
    void storedValuesAreCleaned_data();
    void storedValuesAreCleaned();
    void settingsSurviveARestart();
    void fiveFilesAreKept();
    void recentFilesFollowTheProgramMenu();
    void missingRecentFileIsDropped();
    void vanishedFolderIsNotUsed();
    // Last, for its last row.
    void brokenSettingsGiveDefaults_data();
    void brokenSettingsGiveDefaults();
};

void DesktopTest::init() {
    removeSettings();
}

// ---- keys ---------------------------------------------------------------------------------

enum class Look { Idle, NoController, Running };
Q_DECLARE_METATYPE(Look)

void DesktopTest::shortcuts_data() {
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<Look>("look");
    QTest::addColumn<bool>("works");
    struct Key {
        const char *name;
        QKeySequence key;
    };
    const Key keys[] = {{"Open", QKeySequence(QKeySequence::Open)},
                        {"Save", QKeySequence(QKeySequence::Save)},
                        {"Quit", quitKey()},
                        {"F5", QKeySequence(Qt::Key_F5)},
                        {"Esc", QKeySequence(Qt::Key_Escape)}};
    for (const Key &k : keys) {
        const bool stop = QByteArray(k.name) == "Esc";
        QTest::addRow("%s idle", k.name) << k.key << Look::Idle << !stop;
        QTest::addRow("%s without controller", k.name) << k.key << Look::NoController << false;
        QTest::addRow("%s during a run", k.name) << k.key << Look::Running << stop;
    }
}

void DesktopTest::shortcuts() {
    QFETCH(QKeySequence, key);
    QFETCH(Look, look);
    QFETCH(bool, works);
    // Steps of 10 s at 1/20: half a second each, long enough to press a key during the run.
    Rig rig(look != Look::NoController, true, 0.05);
    MainForm &f = *rig.form;
    f.replyLimits.secondsScale = 0.05;
    QVERIFY(showActive(f));
    kx::setTextOf(f.prg, programOf(3));
    QSignalSpy ended(&f, &MainForm::programEnded);

    // What each control does, watched from outside. The program holds steps that were never
    // saved, so Open and End Program ask about them first; the answer is Discard.
    QStringList dialogs; // titles of the file dialogs that came
    Answers answers;     // anything else shown is recorded and rejected
    answers.on(QStringLiteral("unsavedProgram"), press(QStringLiteral("discardProgram")));
    answers.on(QStringLiteral("CommonDialog1"), [&](QDialog *d) {
        dialogs << d->windowTitle();
        d->reject();
    });
    int runSteps = 0;
    QObject::connect(rig.transport, &kx::EmulatedTransport::frameWritten, &f,
                     [&](const QString &, const QByteArray &frame) {
                         if (frame.size() > 1 && frame[1] == 3)
                             ++runSteps;
                     });
    if (look == Look::Running) {
        // Pressed while the first step plays on the controller.
        bool pressed = false;
        QObject::connect(rig.transport, &kx::EmulatedTransport::frameWritten, &f,
                         [&](const QString &, const QByteArray &) {
                             if (pressed)
                                 return;
                             pressed = true;
                             QTimer::singleShot(50, &f, [&] { QTest::keySequence(&f, key); });
                         });
        QTest::mouseClick(f.Command6, Qt::LeftButton);
        QTRY_VERIFY(pressed);
        QTRY_VERIFY_WITH_TIMEOUT(f.Command6->isEnabled() && !f.stp->isEnabled(), 10000);
        QTest::qWait(200);
        // Esc stopped the run after the step that was playing; any other key left it alone.
        QCOMPARE(runSteps, works ? 1 : 3);
        QCOMPARE(f.abtr, works ? 1 : 0);
        QCOMPARE(answers.asked, QStringList());
        QCOMPARE(ended.count(), 0);
        return;
    }

    QTest::keySequence(&f, key);
    QTest::qWait(400); // a button's shortcut clicks it a moment later, as a mouse would
    const bool open = key == QKeySequence(QKeySequence::Open);
    const bool save = key == QKeySequence(QKeySequence::Save);
    const bool quit = key == quitKey();
    const bool run = key == QKeySequence(Qt::Key_F5);
    QCOMPARE(dialogs, works && open   ? QStringList{QStringLiteral("Open KX control Program")}
                      : works && save ? QStringList{QStringLiteral("Save KX control Program")}
                                      : QStringList{});
    // Open and End Program ask their own question about the unsaved steps before they go on,
    // as their menu items do.
    const QString question = !works ? QString()
                             : open ? QStringLiteral("Save the program before opening another one?")
                             : quit ? QStringLiteral("Save the program before ending?")
                                    : QString();
    QStringList asked;
    if (!question.isEmpty())
        asked << QStringLiteral("unsavedProgram");
    if (!dialogs.isEmpty())
        asked << QStringLiteral("CommonDialog1");
    QCOMPARE(answers.asked, asked);
    QCOMPARE(answers.unanswered, QStringList());
    if (!question.isEmpty())
        QCOMPARE(answers.texts.value(0),
                 question + QStringLiteral("\nThe program has not been saved."));
    QCOMPARE(ended.count(), works && quit ? 1 : 0);
    if (ended.count() > 0) {
        // End Program asked the application to end, which would make every later dialog of
        // this test run return at once: the request is taken by a main loop of its own.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }
    // F5 plays the program: its three steps.
    if (works && run) {
        QTRY_VERIFY_WITH_TIMEOUT(runSteps == 3 && f.Command6->isEnabled(), 10000);
        QCOMPARE(kx::textOf(f.prg), programOf(3));
    } else {
        QCOMPARE(runSteps, 0);
    }
    QCOMPARE(f.abtr, 0);
}

void DesktopTest::mnemonicsOpenTheMenus_data() {
    QTest::addColumn<int>("letter");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<bool>("plugged");
    QTest::addColumn<bool>("opens");
    QTest::newRow("Alt+P") << int(Qt::Key_P) << "pgc" << true << true;
    QTest::newRow("Alt+U") << int(Qt::Key_U) << "up1" << true << true;
    QTest::newRow("Alt+H") << int(Qt::Key_H) << "helpMenu" << true << true;
    QTest::newRow("Alt+P without controller") << int(Qt::Key_P) << "pgc" << false << false;
    QTest::newRow("Alt+U without controller") << int(Qt::Key_U) << "up1" << false << false;
    QTest::newRow("Alt+H without controller") << int(Qt::Key_H) << "helpMenu" << false << true;
}

void DesktopTest::mnemonicsOpenTheMenus() {
    QFETCH(int, letter);
    QFETCH(QString, menu);
    QFETCH(bool, plugged);
    QFETCH(bool, opens);
    Rig rig(plugged);
    MainForm &f = *rig.form;
    QVERIFY(showActive(f));
    auto *shown = f.menuBar()->findChild<QMenu *>(menu);
    QVERIFY(shown);
    QTest::keyClick(&f, Qt::Key(letter), Qt::AltModifier);
    if (opens) {
        QTRY_VERIFY(shown->isVisible());
        shown->hide();
    } else {
        QTest::qWait(200);
        QVERIFY(!shown->isVisible());
    }
}

// ---- Help menu ----------------------------------------------------------------------------

void DesktopTest::saveKeys() {
    // Ctrl+S writes to the program's own file and asks only before there is one; Ctrl+Shift+S
    // always asks, and an existing file is replaced only once the operator says so.
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.kxc"));
    const QString other = dir.filePath(QStringLiteral("other.kxc"));
    QVERIFY(writeFile(other, "other\r\n"));
    Rig rig(true);
    MainForm &f = *rig.form;
    QVERIFY(showActive(f));
    f.Command7->click();
    QString replaceAnswer = QStringLiteral("replaceFileNo");
    QString chosen;
    Answers answers; // anything else shown is recorded and rejected
    answers.on(QStringLiteral("CommonDialog1"), [&](QDialog *d) { chooseFile(chosen)(d); });
    answers.on(QStringLiteral("replaceFile"), [&](QDialog *d) { kxtest::press(replaceAnswer)(d); });
    // A shortcut reaches the window while it is the active one, as a window manager makes it
    // again once a dialog has closed (the offscreen platform leaves that to the program).
    const auto press = [&](const QKeySequence &key) {
        f.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &f);
        QTest::keySequence(&f, key);
    };
    const auto fileOfBox = [&] { return (kx::textOf(f.prg) + QStringLiteral("\r\n")).toLatin1(); };

    // No file yet: Ctrl+S asks for one.
    chosen = first;
    press(QKeySequence(Qt::CTRL | Qt::Key_S));
    QTRY_COMPARE(contentsOf(first), fileOfBox());
    QCOMPARE(answers.asked, QStringList{QStringLiteral("CommonDialog1")});
    QCOMPARE(f.programFile(), first);
    QVERIFY(!f.prg->document()->isModified());

    // Now it writes there at once, without the dialog.
    f.Command7->click();
    press(QKeySequence(Qt::CTRL | Qt::Key_S));
    QTRY_COMPARE(contentsOf(first), fileOfBox());
    QCOMPARE(answers.asked, QStringList{QStringLiteral("CommonDialog1")});
    QVERIFY(!f.prg->document()->isModified());

    // Ctrl+Shift+S asks for a file; onto an existing one it asks first. Cancel keeps it.
    f.Command7->click();
    const QByteArray inFirst = contentsOf(first);
    chosen = other;
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QTRY_COMPARE(answers.asked.size(), 3);
    QCOMPARE(answers.asked.mid(1),
             QStringList({QStringLiteral("CommonDialog1"), QStringLiteral("replaceFile")}));
    QVERIFY2(answers.texts.last().contains(QStringLiteral("\"other.kxc\" already exists")),
             qPrintable(answers.texts.last()));
    QTest::qWait(100);
    QCOMPARE(contentsOf(other), QByteArray("other\r\n"));
    QCOMPARE(contentsOf(first), inFirst);
    QCOMPARE(f.programFile(), first);
    QVERIFY(f.prg->document()->isModified());
    // Replace writes it, and from then on it is the program's file.
    replaceAnswer = QStringLiteral("replaceFileYes");
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QTRY_COMPARE(contentsOf(other), fileOfBox());
    QCOMPARE(f.programFile(), other);
    QCOMPARE(contentsOf(first), inFirst);
    QCOMPARE(answers.unanswered, QStringList());

    // Ctrl+S goes through the same checked save: a file that cannot be written is reported,
    // and the program stays unsaved.
    f.Command7->click();
    QVERIFY(QFile::remove(other));
    QVERIFY(QDir().mkdir(other));
    QVERIFY(writeFile(other + QStringLiteral("/inside"), "inside"));
    press(QKeySequence(Qt::CTRL | Qt::Key_S));
    QTRY_COMPARE(answers.unanswered.size(), 1);
    QVERIFY2(answers.texts.last().startsWith(QStringLiteral("Cannot save")),
             qPrintable(answers.texts.last()));
    QCOMPARE(contentsOf(other + QStringLiteral("/inside")), QByteArray("inside"));
    QVERIFY(f.prg->document()->isModified());
}

void DesktopTest::helpStaysLast() {
    // Menus added to the bar after the window was built (the View menu, and one more here) go
    // in front of Help.
    Rig rig;
    MainForm &f = *rig.form;
    QMenu *more = f.menuBar()->addMenu(QStringLiteral("&Tools"));
    more->addAction(QStringLiteral("&Something"));
    QStringList titles;
    for (QAction *a : f.menuBar()->actions())
        titles << a->text();
    QCOMPARE(titles, QStringList({"&Program", "&Upload", "&View", "&Tools", "&Help"}));
    QCOMPARE(f.menuBar()->actions().at(3), more->menuAction());
    // Still the menu its key opens, in its new place.
    QVERIFY(showActive(f));
    auto *help = f.menuBar()->findChild<QMenu *>(QStringLiteral("helpMenu"));
    QTest::keyClick(&f, Qt::Key_H, Qt::AltModifier);
    QTRY_VERIFY(help->isVisible());
    help->hide();
}

void DesktopTest::helpWindows_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("reads");      // parts of its text
    QTest::addColumn<QStringList>("selectable"); // lines to select and copy
    QTest::newRow("Keyboard shortcuts")
        << "helpKeys"
        << "Keyboard shortcuts" << QStringList{"Open a KX file", "Run File"} << QStringList{};
    QTest::newRow("Program files")
        << "helpFiles"
        << "Program files"
        << QStringList{"CR LF", "002  :   4       :    45  :   1 :   01   :  0010"}
        << QStringList{"001  :   1       :    10  :   0 :   20   :  1111"};
    QTest::newRow("Controller access")
        << "helpAccess"
        << "Controller access"
        // Where the rule is installed, its place; in a source tree, how to install it.
        << (kx::installedUdevRule().isEmpty()
                ? QStringList{"as root, or with sudo", "/usr/lib/udev/rules.d/70-kxcontrol.rules"}
                : QStringList{"installed on this machine", kx::installedUdevRule(), "with sudo"})
        << kx::controllerAccessCommands(kx::installedUdevRule());
    QTest::newRow("About kxcontrol")
        << "helpAbout"
        << "About kxcontrol"
        << QStringList{QStringLiteral("kxcontrol " KX_VERSION), "04d8:fef3", "Licence"}
        << QStringList{QStringLiteral("kxcontrol " KX_VERSION)};
}

void DesktopTest::accessHelpNamesTheInstalledRule() {
    // Installed: the rule's place, and only the commands that make udev read it. From a
    // source tree: the command that installs it first. No source-tree path to a package user.
    const QString installed = QStringLiteral("/usr/lib/udev/rules.d/70-kxcontrol.rules");
    const QString packaged = kx::controllerAccessText(installed);
    QVERIFY2(packaged.contains(QStringLiteral("installed on this machine")), qPrintable(packaged));
    QVERIFY(!packaged.contains(QStringLiteral("packaging/")));
    QCOMPARE(kx::controllerAccessCommands(installed),
             QStringList(
                 {"udevadm control --reload-rules", "udevadm trigger --subsystem-match=hidraw"}));
    const QString source = kx::controllerAccessText(QString());
    QVERIFY(source.contains(QStringLiteral("install -m 644 packaging/70-kxcontrol.rules")));
    QCOMPARE(kx::controllerAccessCommands(QString()).size(), 3);
}

void DesktopTest::helpWindows() {
    QFETCH(QString, item);
    QFETCH(QString, title);
    QFETCH(QStringList, reads);
    QFETCH(QStringList, selectable);
    // Without a controller the Program menu is grey; Help is not.
    Rig rig(false);
    MainForm &f = *rig.form;
    QVERIFY(showActive(f));
    auto *help = f.findChild<QMenu *>(QStringLiteral("helpMenu"));
    QVERIFY(help && help->menuAction()->isEnabled());
    QAction *action = help->findChild<QAction *>(item);
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    action->trigger();

    QDialog *window = nullptr;
    QTRY_VERIFY((window = QApplication::activeWindow()
                              ? qobject_cast<QDialog *>(QApplication::activeWindow())
                              : nullptr));
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(window->parentWidget(), &f);
    // The window goes on working while it is open: nothing is modal.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!window->isModal());
    rig.device = rig.transport->plug();
    QTRY_VERIFY(rig.idle());

    auto *view = window->findChild<QTextBrowser *>(QStringLiteral("helpText"));
    QVERIFY(view);
    const QString text = view->toPlainText();
    for (const QString &part : reads)
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" in:\n") + text));
    QVERIFY(view->textInteractionFlags() & Qt::TextSelectableByMouse);
    QVERIFY(view->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    // No caret, as in any text that cannot be typed into; sized to the text: no line cut off
    // behind a scroll bar, nothing to scroll, and no larger than it needs.
    QCOMPARE(view->cursorWidth(), 0);
    QTRY_COMPARE(view->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(view->verticalScrollBar()->maximum(), 0);
    QVERIFY2(window->height() < f.height(),
             qPrintable(QStringLiteral("%1 against %2").arg(window->height()).arg(f.height())));
    QVERIFY(view->document()->size().height() > view->viewport()->height() * 0.6);
    // The commands can be copied with a button, all of them at once.
    auto *copy = window->findChild<QPushButton *>(QStringLiteral("copyCommands"));
    QCOMPARE(copy != nullptr, item == QLatin1String("helpAccess"));
    if (copy) {
        QApplication::clipboard()->clear();
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(),
                 selectable.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    for (const QString &line : selectable) {
        // Found and selected as the operator would, then copied with the keyboard.
        view->moveCursor(QTextCursor::Start);
        QVERIFY2(view->find(line), qPrintable(line));
        QCOMPARE(view->textCursor().selectedText(), line);
        QApplication::clipboard()->clear();
        view->setFocus();
        QTest::keySequence(view, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), line);
    }
    // A line of commands can be selected with the mouse too.
    if (!selectable.isEmpty()) {
        view->moveCursor(QTextCursor::Start);
        QVERIFY(view->find(selectable.last()));
        const QRect line = view->cursorRect();
        view->moveCursor(QTextCursor::StartOfLine);
        const QPoint from = view->cursorRect().center() - QPoint(2, 0);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view->viewport(),
                         QPoint(view->viewport()->width() - 4, line.center().y()));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {},
                            QPoint(view->viewport()->width() - 4, line.center().y()));
        QVERIFY2(view->textCursor().selectedText().contains(selectable.last().left(12)),
                 qPrintable(view->textCursor().selectedText()));
    }

    // Chosen again, the same window comes forward; closed, it is gone.
    action->trigger();
    QCOMPARE(f.findChildren<QDialog *>(window->objectName()).size(), 1);
    QTRY_COMPARE(QApplication::activeWindow(), window);
    window->close();
    QTRY_VERIFY(f.findChildren<QTextBrowser *>().isEmpty());
}

void DesktopTest::shortcutsWindowListsTheKeys() {
    Rig rig(true);
    MainForm &f = *rig.form;
    f.findChild<QAction *>(QStringLiteral("helpKeys"))->trigger();
    auto *view = f.findChild<QTextBrowser *>(QStringLiteral("helpText"));
    QVERIFY(view);
    const QStringList lines = view->toPlainText().split(QLatin1Char('\n'));
    // Each key in the desktop's own spelling, with what it works beside it (the next cell).
    auto listed = [&](const QKeySequence &key, const QString &what) {
        const QString keyText = key.toString(QKeySequence::NativeText);
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            if (!keyText.isEmpty() && lines[i] == keyText && lines[i + 1].contains(what))
                return true;
        return false;
    };
    QVERIFY(listed(QKeySequence(QKeySequence::Open), QStringLiteral("Open a KX file")));
    QVERIFY(listed(QKeySequence(QKeySequence::Save), QStringLiteral("Save")));
    QVERIFY(
        listed(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), QStringLiteral("Save a KX file")));
    QVERIFY(listed(quitKey(), QStringLiteral("End Program")));
    QVERIFY(listed(QKeySequence(Qt::Key_F5), QStringLiteral("Run File")));
    QVERIFY(listed(QKeySequence(QKeySequence::Undo), QStringLiteral("undoes")));
    QVERIFY(listed(QKeySequence(QKeySequence::Redo), QStringLiteral("again")));
    QVERIFY(listed(QKeySequence(Qt::Key_Escape), QStringLiteral("Stop")));
    QVERIFY(listed(QKeySequence(Qt::ALT | Qt::Key_P), QStringLiteral("\"Program\"")));
    QVERIFY(listed(QKeySequence(Qt::ALT | Qt::Key_U), QStringLiteral("\"Upload\"")));
    QVERIFY(listed(QKeySequence(Qt::ALT | Qt::Key_V), QStringLiteral("\"View\"")));
    QVERIFY(listed(QKeySequence(Qt::ALT | Qt::Key_H), QStringLiteral("\"Help\"")));
}

void DesktopTest::aboutNamesTheVersions() {
    Rig rig(false);
    MainForm &f = *rig.form;
    f.findChild<QAction *>(QStringLiteral("helpAbout"))->trigger();
    auto *view = f.findChild<QTextBrowser *>(QStringLiteral("helpText"));
    QVERIFY(view);
    const QString text = view->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("kxcontrol " KX_VERSION)), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("USB vendor ID 0x04D8, product ID 0xFEF3 (04d8:fef3)")));
    QVERIFY(text.contains(QStringLiteral("Qt")));
    QVERIFY(text.contains(QString::fromLatin1(qVersion())));
    const QString hidapi = kx::hidapiVersion();
    QVERIFY(hidapi.isEmpty() || text.contains(QStringLiteral("hidapi")));
    if (!hidapi.isEmpty()) {
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+")).match(hidapi).hasMatch(),
                 qPrintable(hidapi));
        QVERIFY(text.contains(hidapi));
    }
    QVERIFY(text.contains(QStringLiteral("Proprietary: all rights reserved.")));
}

void DesktopTest::permissionAdviceCanBeSelected() {
    Rig rig(true);
    MainForm &f = *rig.form;
    f.show();
    const QString command = QStringLiteral("udevadm trigger --subsystem-match=hidraw");
    const QString advice = QStringLiteral("The controller is plugged in at /dev/hidraw7, but this "
                                          "user is not allowed to open it.\nThen run, as root:\n"
                                          "    udevadm control --reload-rules\n    ") +
                           command + QStringLiteral("\nand unplug the controller.");
    emit rig.transport->diagnostic(advice);
    QMessageBox *box = nullptr;
    QTRY_VERIFY((box = f.findChild<QMessageBox *>()) && box->isVisible());
    auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label);
    QCOMPARE(label->text(), advice);
    QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
    label->setSelection(int(advice.indexOf(command)), int(command.size()));
    QCOMPARE(label->selectedText(), command);
    box->button(QMessageBox::Ok)->click();
}

// ---- remembered settings -------------------------------------------------------------------

void DesktopTest::recentListRules() {
    using kx::withRecentFile;
    QCOMPARE(withRecentFile({}, "/a/one.kxc"), QStringList{"/a/one.kxc"});
    QCOMPARE(withRecentFile({"/a/one.kxc", "/a/two.kxc"}, "/a/two.kxc"),
             QStringList({"/a/two.kxc", "/a/one.kxc"}));
    QCOMPARE(withRecentFile({"/a/one.kxc"}, "/a/./b/../one.kxc"), QStringList{"/a/one.kxc"});
    const QStringList five{"/1", "/2", "/3", "/4", "/5"};
    QCOMPARE(withRecentFile(five, "/6"), QStringList({"/6", "/1", "/2", "/3", "/4"}));
    QCOMPARE(withRecentFile(five, "/3"), QStringList({"/3", "/1", "/2", "/4", "/5"}));
    QCOMPARE(withRecentFile(five, "/6", 2), QStringList({"/6", "/1"}));
}

void DesktopTest::storedValuesAreCleaned_data() {
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("as written") << QStringList{"/a/x.kxc", "/b/y.kxc"}
                                << QStringList{"/a/x.kxc", "/b/y.kxc"};
    QTest::newRow("relative and empty entries")
        << QStringList{"x.kxc", "", "/a/x.kxc", "../y.kxc"} << QStringList{"/a/x.kxc"};
    QTest::newRow("the same file twice")
        << QStringList{"/a/x.kxc", "/a//x.kxc", "/a/b/../x.kxc"} << QStringList{"/a/x.kxc"};
    QTest::newRow("more than five") << QStringList{"/1", "/2", "/3", "/4", "/5", "/6", "/7"}
                                    << QStringList{"/1", "/2", "/3", "/4", "/5"};
    QTest::newRow("a NUL inside") << QStringList{QStringLiteral("/a/x") + QChar(0) + "y", "/b"}
                                  << QStringList{"/b"};
}

void DesktopTest::storedValuesAreCleaned() {
    QFETCH(QStringList, stored);
    QFETCH(QStringList, files);
    QCOMPARE(kx::recentFilesFrom(stored), files);

    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("file"), "x"));
    QCOMPARE(kx::folderFrom(dir.path()), QDir::cleanPath(dir.path()));
    QCOMPARE(kx::folderFrom(dir.path() + "/./"), QDir::cleanPath(dir.path()));
    QCOMPARE(kx::folderFrom(dir.filePath("file")), QString());    // a file, not a folder
    QCOMPARE(kx::folderFrom(dir.filePath("missing")), QString()); // gone
    QCOMPARE(kx::folderFrom(QStringLiteral("relative/folder")), QString());
    QCOMPARE(kx::folderFrom(QString()), QString());
}

void DesktopTest::settingsSurviveARestart() {
    QTemporaryDir dir;
    const QString first = dir.filePath("first.kxc");
    const QString second = dir.filePath("second & more.kxc");
    QVERIFY(writeFile(first, (programOf(1) + "\r\n").toLatin1()));
    {
        Rig rig;
        MainForm &f = *rig.form;
        QVERIFY(recentEntries(f).isEmpty());
        QVERIFY(!recentMenu(f)->menuAction()->isEnabled()); // nothing in it yet
        QCOMPARE(runAction(f.otc, first).count, 1);         // the dialog alone, no message
        QCOMPARE(kx::textOf(f.prg), programOf(1));
        kx::setTextOf(f.prg, programOf(2));
        const Seen saved = runAction(f.stc, second);
        QVERIFY2(saved.count == 1, qPrintable(saved.title + QLatin1Char(' ') + saved.text));
        QCOMPARE(recentEntries(f), QStringList({"&1 second && more.kxc", "&2 first.kxc"}));
        QVERIFY(recentMenu(f)->menuAction()->isEnabled());
    }
#ifdef Q_OS_WIN
    // In the registry once the window has gone, the user's settings there.
    QByteArray stored;
    {
        QSettings native(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("kxcontrol"),
                         QStringLiteral("kxcontrol"));
        for (const QString &key : native.allKeys())
            stored += key.toUtf8() + '=' + native.value(key).toString().toUtf8() + '\n';
    }
    const QByteArray files = "files/";
#else
    // On disk once the window has gone, in the user's settings folder.
    const QByteArray stored = contentsOf(settingsPath());
    const QByteArray files;
#endif
    QVERIFY2(stored.contains(first.toUtf8()) && stored.contains("second"), stored.constData());

    Rig rig;
    MainForm &f = *rig.form;
    // Read once the Program menu opens, not for the window's first paint.
    QVERIFY(f.pgc->findChild<QMenu *>(QStringLiteral("recentFiles"))->actions().isEmpty());
    QCOMPARE(recentEntries(f), QStringList({"&1 second && more.kxc", "&2 first.kxc"}));
    QCOMPARE(recentMenu(f)->actions().at(1)->toolTip(), QDir::toNativeSeparators(first));
    // The dialogs open in the folder used last.
    const Seen cancelled = runAction(f.otc);
    QCOMPARE(cancelled.folder, QDir(dir.path()).absolutePath());
    // A recent file opens as Open opens it, without the dialog, and comes first.
    const Seen opened = runAction(recentMenu(f)->actions().at(1));
    QCOMPARE(opened.count, 0);
    QCOMPARE(kx::textOf(f.prg), programOf(1));
    QCOMPARE(recentEntries(f), QStringList({"&1 first.kxc", "&2 second && more.kxc"}));
    // The settings panel is not remembered: it starts at its defaults, and the file holds
    // the folder and the files alone.
    QCOMPARE(f.sec->value(), 5);
    for (const QByteArray &line : stored.split('\n'))
        QVERIFY2(line.isEmpty() || line == "[files]" || line.startsWith(files + "lastFolder=") ||
                     line.startsWith(files + "recent\\") || line.startsWith(files + "recent/"),
                 line.constData());
}

void DesktopTest::fiveFilesAreKept() {
    QTemporaryDir dir;
    Rig rig;
    MainForm &f = *rig.form;
    for (int i = 1; i <= 7; ++i) {
        const QString path = dir.filePath(QStringLiteral("p%1.kxc").arg(i));
        QCOMPARE(runAction(f.stc, path).count, 1);
    }
    QCOMPARE(recentEntries(f),
             QStringList({"&1 p7.kxc", "&2 p6.kxc", "&3 p5.kxc", "&4 p4.kxc", "&5 p3.kxc"}));
    // Saved again, a file already in the list moves to the top rather than coming twice.
    const Seen again = runAction(f.stc, dir.filePath("p4.kxc"));
    QCOMPARE(again.count, 1);
    QCOMPARE(again.replaced, 1);
    QCOMPARE(recentEntries(f),
             QStringList({"&1 p4.kxc", "&2 p7.kxc", "&3 p6.kxc", "&4 p5.kxc", "&5 p3.kxc"}));
}

void DesktopTest::recentFilesFollowTheProgramMenu() {
    QTemporaryDir dir;
    const QString path = dir.filePath("one.kxc");
    QVERIFY(writeFile(path, "x\r\n"));
    {
        Rig rig;
        QCOMPARE(runAction(rig.form->otc, path).count, 1);
    }
    Rig rig(false);
    MainForm &f = *rig.form;
    QCOMPARE(recentEntries(f).size(), 1);
    // Without a controller the Program menu and all that is in it are disabled.
    QVERIFY(!recentMenu(f)->menuAction()->isEnabled());
    for (QAction *item : {f.otc, f.stc, f.epg, f.ucf})
        QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
    // Chosen all the same (a stale menu), it opens nothing.
    kx::setTextOf(f.prg, QStringLiteral("kept"));
    QCOMPARE(runAction(recentMenu(f)->actions().at(0)).count, 0);
    QCOMPARE(kx::textOf(f.prg), QStringLiteral("kept"));

    rig.device = rig.transport->plug();
    QTRY_VERIFY(rig.idle());
    QVERIFY(recentMenu(f)->menuAction()->isEnabled());
    for (QAction *item : {f.otc, f.stc, f.epg, f.ucf})
        QVERIFY2(item->isEnabled(), qPrintable(item->objectName()));
    f.freeze();
    QVERIFY(!recentMenu(f)->menuAction()->isEnabled());
    QVERIFY(!f.otc->isEnabled() && !f.ucf->isEnabled());
    f.thaw();
    QVERIFY(recentMenu(f)->menuAction()->isEnabled());
    QCOMPARE(runAction(recentMenu(f)->actions().at(0)).count, 0);
    QCOMPARE(kx::textOf(f.prg), QStringLiteral("x"));
}

void DesktopTest::missingRecentFileIsDropped() {
    QTemporaryDir dir;
    const QString kept = dir.filePath("kept.kxc");
    const QString gone = dir.filePath("gone.kxc");
    Rig rig;
    MainForm &f = *rig.form;
    QCOMPARE(runAction(f.stc, kept).count, 1);
    QCOMPARE(runAction(f.stc, gone).count, 1);
    QVERIFY(QFile::remove(gone));
    kx::setTextOf(f.prg, QStringLiteral("unchanged"));
    const Seen seen = runAction(recentMenu(f)->actions().at(0));
    QCOMPARE(seen.count, 1);
    QVERIFY2(seen.text.startsWith(QStringLiteral("Cannot open")), qPrintable(seen.text));
    QCOMPARE(kx::textOf(f.prg), QStringLiteral("unchanged"));
    QCOMPARE(recentEntries(f), QStringList{"&1 kept.kxc"});
}

void DesktopTest::brokenSettingsGiveDefaults_data() {
    QTest::addColumn<QByteArray>("file"); // "<dir>" puts a folder where the file should be
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("repaired"); // the next change writes a good file in its place
    QByteArray noise;
    for (int i = 0; i < 4096; ++i)
        noise += char((i * 7919 + 13) % 256);
    QTest::newRow("random bytes") << noise << QStringList{} << true;
    QTest::newRow("cut off") << QByteArray("[files]\nlastFolder=/tm\nrecent\\1\\pa")
                             << QStringList{} << true;
    QTest::newRow("a size beyond its entries")
        << QByteArray("[files]\nrecent\\size=2147483647\nrecent\\1\\path=/a/x.kxc\n")
        << QStringList{"/a/x.kxc"} << true;
    QTest::newRow("a negative size")
        << QByteArray("[files]\nrecent\\size=-3\n") << QStringList{} << true;
    QTest::newRow("values of the wrong kind")
        << QByteArray("[files]\nlastFolder=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x4)\n"
                      "recent\\size=two\nrecent\\1\\path=@ByteArray(\\xff\\xfe)\n")
        << QStringList{} << true;
    QTest::newRow("relative paths and a missing folder")
        << QByteArray("[files]\nlastFolder=/no/such/folder\nrecent\\size=2\n"
                      "recent\\1\\path=x.kxc\nrecent\\2\\path=/b/y.kxc\n")
        << QStringList{"/b/y.kxc"} << true;
    QTest::newRow("empty") << QByteArray() << QStringList{} << true;
    // Last: what QSettings could not write stays in this process's cache of the file.
    QTest::newRow("a folder in its place") << QByteArray("<dir>") << QStringList{} << false;
}

void DesktopTest::brokenSettingsGiveDefaults() {
#ifdef Q_OS_WIN
    QSKIP("the settings are in the registry on Windows; this test reads and writes the file");
#endif
    QFETCH(QByteArray, file);
    QFETCH(QStringList, files);
    QFETCH(bool, repaired);
    if (file == "<dir>")
        QVERIFY(QDir().mkpath(settingsPath()));
    else
        QVERIFY(writeSettings(file));
    QTemporaryDir dir;
    {
        Rig rig;
        MainForm &f = *rig.form;
        QStringList shown;
        for (QAction *a : recentMenu(f)->actions())
            shown << a->toolTip();
        QCOMPARE(shown, files);
        // The dialog opens where it would without settings; saving still works.
        const Seen seen = runAction(f.stc, dir.filePath("saved.kxc"));
        QCOMPARE(seen.count, 1);
        QVERIFY(seen.folder != QStringLiteral("/no/such/folder"));
        QCOMPARE(contentsOf(dir.filePath("saved.kxc")), (kx::textOf(f.prg) + "\r\n").toLatin1());
        QCOMPARE(recentMenu(f)->actions().first()->toolTip(), dir.filePath("saved.kxc"));
    }
    // Read from the disk: QSettings keeps what it could not write for this process alone.
    QCOMPARE(contentsOf(settingsPath()).contains(dir.filePath("saved.kxc").toUtf8()), repaired);
    QDir(settingsPath()).removeRecursively();
}

void DesktopTest::vanishedFolderIsNotUsed() {
    // The folder used last has gone since (a stick pulled out): the dialog does not start in it.
    auto gone = std::make_unique<QTemporaryDir>();
    QTemporaryDir other;
    Rig rig;
    MainForm &f = *rig.form;
    QCOMPARE(runAction(f.stc, gone->filePath("a.kxc")).count, 1);
    const QString goneFolder = QDir(gone->path()).absolutePath();
    QCOMPARE(runAction(f.stc).folder, goneFolder);
    gone.reset();
#ifdef Q_OS_WIN
    if (QFileInfo::exists(goneFolder))
        QSKIP("Windows keeps a folder that the file dialog watches from being removed, so the "
              "test cannot take it away as a pulled-out stick would");
#endif
    QVERIFY2(!QFileInfo::exists(goneFolder), qPrintable(goneFolder));
    const Seen seen = runAction(f.stc, other.filePath("b.kxc"));
    QCOMPARE(seen.count, 1); // the dialog, and no message after it
    QVERIFY(seen.folder != goneFolder);
    QVERIFY(QFile::exists(other.filePath("b.kxc")));
}

int main(int argc, char *argv[]) {
    // The settings file goes to a folder of this run, before anything reads where it is.
    QTemporaryDir home;
    configHome = &home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    DesktopTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_desktop.moc"
