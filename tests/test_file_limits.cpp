// Program files at their limits: a 50 MB file, NUL bytes, and names that are folders or lie
// under a missing folder. Nothing the operator had is lost.
#include "support/answers.h"
#include "support/fault_rig.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace kxtest;

namespace {

QByteArray contentsOf(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Triggers Open or Save and answers the file dialog with path, as the operator types it. When
// the dialog does not take the name (a folder: it shows that folder instead) it is cancelled.
// Message boxes that follow are left to a BoxCloser. Open asks first whether to save a program
// that differs from its file: that is answered with Discard. Returns whether the dialog took
// the name.
bool chooseFile(QAction *action, const QString &path) {
    bool took = false;
    QObject scope; // ends the connections below with this call
    Answers answers(false);
    answers.on(QStringLiteral("unsavedProgram"), press(QStringLiteral("discardProgram")));
    answers.on(QStringLiteral("CommonDialog1"), [&](QDialog *fd) {
        auto *name = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        QObject::connect(fd, &QDialog::accepted, &scope, [&] { took = true; });
        // Answered as it is shown, before the name field has the focus that would make typing
        // clear what an earlier use left selected in the list.
        qobject_cast<QFileDialog *>(fd)->selectFile(path);
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
        QTimer::singleShot(200, &scope, [fd] {
            if (fd->isVisible())
                fd->reject();
        });
    });
    action->trigger();
    return took;
}

} // namespace

class FileLimitsTest : public QObject {
    Q_OBJECT
private slots:
    void fiftyMegabytes();
    void nulBytes();
    void foldersAndMissingFolders_data();
    void foldersAndMissingFolders();
};

void FileLimitsTest::fiftyMegabytes() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray line("001  :   1       :    10  :   0 :   20   :  1111\r\n");
    QByteArray big;
    big.reserve(50 * 1024 * 1024 + line.size());
    big += QByteArray(kx::ProgramTitleLine.toLatin1() + "\r\n" + kx::ProgramHeadingLine.toLatin1() +
                      "\r\n");
    while (big.size() < 50 * 1024 * 1024)
        big += line;
    const QString path = dir.filePath(QStringLiteral("big.kxc"));
    QVERIFY(writeFile(path, big));

    FaultRig rig;
    BoxCloser boxes;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(chooseFile(rig.form->otc, path));
    const qint64 openMs = clock.restart();
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(rig.programText().size(), big.size() - 2); // no CR LF after the last line

    const QString saved = dir.filePath(QStringLiteral("saved.kxc"));
    QVERIFY(chooseFile(rig.form->stc, saved));
    const qint64 saveMs = clock.elapsed();
    QCOMPARE(boxes.texts, QStringList());
    QVERIFY(contentsOf(saved) == big);
    qInfo("50 MB: open %lld ms, save %lld ms", openMs, saveMs);
}

void FileLimitsTest::nulBytes() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // NULs alone on a line, inside a note, inside a step line's fields, next to other bytes.
    static const char tail[] = "001  :   1       :    10  :   0 :   20   :  1111\r\n"
                               "\0\0\0\r\n"
                               "note\0with\0NULs\r\n"
                               "\0:\0:\0:\0:\0:\0\r\n"
                               "002 : 2\0 : 5 : 1 : 8 : 1\0"
                               "01\r\n"
                               "\x01\x7f\xa0\xff\0\r\n";
    const QByteArray file = kx::ProgramTitleLine.toLatin1() + "\r\n" +
                            kx::ProgramHeadingLine.toLatin1() + "\r\n" +
                            QByteArray(tail, sizeof tail - 1);
    const QString path = dir.filePath(QStringLiteral("nul.kxc"));
    QVERIFY(writeFile(path, file));
    QVERIFY(file.count('\0') >= 10);

    FaultRig rig;
    BoxCloser boxes;
    QVERIFY(chooseFile(rig.form->otc, path));
    const QString text = rig.programText();
    QVERIFY(text.contains(QChar(0)));
    QCOMPARE(text.toLatin1() + "\r\n", file);

    // A run and an upload over it give the box back exactly that text. Both first list the
    // lines they would pass over, and are sent anyway.
    Answers check(false);
    check.on(QStringLiteral("sendCheck"), press(QStringLiteral("sendAnyway")));
    rig.start(Command::Run);
    QCOMPARE(rig.programText(), text);
    QVERIFY(!rig.sent().isEmpty());
    rig.start(Command::Upload);
    QCOMPARE(rig.programText(), text);
    QCOMPARE(check.count(QStringLiteral("sendCheck")), 2);
    QCOMPARE(boxes.texts, QStringList());

    const QString saved = dir.filePath(QStringLiteral("saved.kxc"));
    QVERIFY(chooseFile(rig.form->stc, saved));
    QCOMPARE(contentsOf(saved), file);
}

void FileLimitsTest::foldersAndMissingFolders_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("name");  // under the temporary folder
    QTest::addColumn<QString>("reply"); // start of the message shown, empty for none
    // The dialog does not take a folder's name: it shows the folder, and is cancelled.
    QTest::newRow("open a folder") << false << "folder" << QString();
    QTest::newRow("save onto a folder") << true << "folder" << QString();
    QTest::newRow("save into a missing folder") << true << "missing/program.kxc"
                                                << "Cannot save";
    QTest::newRow("open from a missing folder") << false << "missing/program.kxc"
                                                << "Cannot open";
}

void FileLimitsTest::foldersAndMissingFolders() {
    QFETCH(bool, save);
    QFETCH(QString, name);
    QFETCH(QString, reply);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("folder/inside.kxc")), "inside\r\n"));
    FaultRig rig;
    rig.form->Command7->click();
    rig.form->Command7->click();
    const QString program = rig.programText();
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    BoxCloser boxes;
    chooseFile(save ? rig.form->stc : rig.form->otc, dir.filePath(name));
    QTest::qWait(100);
    // The program, the folder and what it holds are as they were; nothing new was written.
    QCOMPARE(rig.programText(), program);
    QCOMPARE(rig.form->ln, QStringLiteral("2"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(contentsOf(dir.filePath(QStringLiteral("folder/inside.kxc"))),
             QByteArray("inside\r\n"));
    QCOMPARE(boxes.texts.size(), reply.isEmpty() ? 0 : 1);
    if (!reply.isEmpty())
        QVERIFY2(boxes.texts.first().startsWith(reply), qPrintable(boxes.texts.first()));

    // And the program can still be saved where it can be.
    const QString good = dir.filePath(QStringLiteral("good.kxc"));
    QVERIFY(chooseFile(rig.form->stc, good));
    QCOMPARE(contentsOf(good), (program + QStringLiteral("\r\n")).toLatin1());
}

QTEST_MAIN(FileLimitsTest)
#include "test_file_limits.moc"
