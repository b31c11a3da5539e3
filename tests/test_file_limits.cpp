// Program files at their limits: the size bound, pipes and devices, a file that cannot be read,
// a save under a file size limit, NUL bytes, and names that are folders or lie under a missing
// folder. Nothing the operator had is lost.
#include "program/program_file_io.h"
#include "support/answers.h"
#include "support/fault_rig.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

// The process has a mount namespace of its own (made in main).
[[maybe_unused]] bool privateMounts = false;

} // namespace

class FileLimitsTest : public QObject {
    Q_OBJECT
private slots:
    void sizeBound();
    void sizeBoundWithoutAStatedSize();
    void saveWhoseRenameFails();
    void notRegularFiles_data();
    void notRegularFiles();
    void windowsPipesAndDevices();
    void unreadableFile();
    void saveUnderASizeLimit();
    void nulBytes();
    void foldersAndMissingFolders_data();
    void foldersAndMissingFolders();
};

void FileLimitsTest::sizeBound() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A file of exactly the bound opens and saves whole.
    const QByteArray line("001  :   1       :    10  :   0 :   20   :  1111\r\n");
    QByteArray big =
        kx::ProgramTitleLine.toLatin1() + "\r\n" + kx::ProgramHeadingLine.toLatin1() + "\r\n";
    big.reserve(kx::MaxProgramFileBytes);
    while (big.size() + line.size() <= kx::MaxProgramFileBytes)
        big += line;
    big += QByteArray(kx::MaxProgramFileBytes - big.size() - 2, 'x') + "\r\n";
    QCOMPARE(big.size(), kx::MaxProgramFileBytes);
    const QString path = dir.filePath(QStringLiteral("big.kxc"));
    QVERIFY(writeFile(path, big));

    FaultRig rig;
    BoxCloser boxes;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(chooseFileFor(rig.form->otc, path));
    const qint64 openMs = clock.restart();
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(rig.programText().size(), big.size() - 2); // no CR LF after the last line
    const QString saved = dir.filePath(QStringLiteral("saved.kxc"));
    QVERIFY(chooseFileFor(rig.form->stc, saved));
    const qint64 saveMs = clock.elapsed();
    QCOMPARE(boxes.texts, QStringList());
    QVERIFY(contentsOf(saved) == big);
    qInfo("16 MB: open %lld ms, save %lld ms", openMs, saveMs);

    // One byte more, and a 2 GB file (sparse: it takes no room), are refused with their size;
    // the program stays.
    rig.form->Command11->click();
    rig.form->Command7->click();
    const QString program = rig.programText();
    struct Case {
        qint64 size;
        const char *shown;
    };
    for (const Case &c : {Case{kx::MaxProgramFileBytes + 1, "16,777,217 bytes"},
                          Case{qint64(2) << 30, "2,147,483,648 bytes"}}) {
        const QString over = dir.filePath(QStringLiteral("over.kxc"));
        QFile f(over);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(c.size));
        f.close();
        clock.restart();
        QVERIFY(chooseFileFor(rig.form->otc, over));
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.first().startsWith(QStringLiteral("Cannot open")),
                 qPrintable(boxes.texts.first()));
        QVERIFY2(boxes.texts.first().contains(QLatin1String(c.shown)),
                 qPrintable(boxes.texts.first()));
        QCOMPARE(rig.programText(), program);
        boxes.texts.clear();
    }
}

void FileLimitsTest::sizeBoundWithoutAStatedSize() {
#ifndef Q_OS_LINUX
    QSKIP("/proc is Linux's");
#else
    // Files under /proc state a size of 0 and hold what they hold: the bound holds for what
    // is read, not for the size stated. /proc/self/pagemap holds 8 bytes for each page of the
    // address space, far more than 16 MB: Open refuses it instead of loading its first 16 MB.
    const QString pagemap = QStringLiteral("/proc/self/pagemap");
    QCOMPARE(QFileInfo(pagemap).size(), 0);
    const kx::ProgramFileRead huge = kx::readProgramFile(pagemap);
    QCOMPARE(int(huge.result), int(kx::ProgramFileRead::Result::TooLarge));
    QVERIFY(huge.bytes.isEmpty());
    FaultRig rig;
    rig.form->Command7->click();
    const QString program = rig.programText();
    BoxCloser boxes;
    QVERIFY(chooseFileFor(rig.form->otc, pagemap));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.first().startsWith(QStringLiteral("Cannot open")),
             qPrintable(boxes.texts.first()));
    QVERIFY2(boxes.texts.first().contains(QStringLiteral("more than 16,777,216 bytes")),
             qPrintable(boxes.texts.first()));
    QCOMPARE(rig.programText(), program);
    // One under the bound, also of no stated size, is read whole.
    const kx::ProgramFileRead status = kx::readProgramFile(QStringLiteral("/proc/self/status"));
    QCOMPARE(int(status.result), int(kx::ProgramFileRead::Result::Read));
    QVERIFY2(status.bytes.startsWith("Name:") && status.bytes.contains("\nPid:"),
             status.bytes.left(80).constData());
#endif
}

void FileLimitsTest::saveWhoseRenameFails() {
    // The new file is written whole, and only putting it in the old one's place fails: the
    // target is a mount point (a file bound over it), which rename() cannot replace (EBUSY).
    // Save must say so, keep the old file, leave no half-made file and keep the program
    // unsaved. On Windows the target is held open by another without leave to delete it (an
    // editor, a virus scanner), which keeps MoveFileEx from replacing it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("program.kxc"));
#ifdef Q_OS_WIN
    const QByteArray kept = "the file as it was\r\n";
    QVERIFY(writeFile(path, kept));
    const HANDLE held = CreateFileW(
        reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY2(held != INVALID_HANDLE_VALUE, qPrintable(qt_error_string(int(GetLastError()))));
    const auto unbind = qScopeGuard([&] { CloseHandle(held); });
#else
    if (!privateMounts)
        QSKIP("no mount namespace of its own to bind a file in (unshare failed)");
    const QByteArray kept = "bound over it\r\n";
    const QString over = dir.filePath(QStringLiteral("over.txt"));
    QVERIFY(writeFile(path, "the file as it was\r\n"));
    QVERIFY(writeFile(over, kept));
    QVERIFY2(::mount(QFile::encodeName(over).constData(), QFile::encodeName(path).constData(),
                     nullptr, MS_BIND, nullptr) == 0,
             std::strerror(errno));
    const auto unbind =
        qScopeGuard([&] { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); });
#endif
    const QStringList before =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    QString error;
    QVERIFY(!kx::writeProgramFile(path, "new\r\n", &error));
    QVERIFY2(!error.isEmpty(), "no reason given");
    QCOMPARE(contentsOf(path), kept);

    FaultRig rig;
    rig.form->Command7->click();
    const QString program = rig.programText();
    BoxCloser boxes;
    QVERIFY(chooseFileFor(rig.form->stc, path));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.first().startsWith(QStringLiteral("Cannot save")),
             qPrintable(boxes.texts.first()));
    QCOMPARE(contentsOf(path), kept);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             before);
    QCOMPARE(rig.programText(), program);
    QVERIFY(rig.form->programFile().isEmpty());
}

void FileLimitsTest::notRegularFiles_data() {
    QTest::addColumn<QString>("kind"); // "pipe" or a path
    QTest::addColumn<QString>("shown");
    // A pipe that nobody writes to: an open that waits for a writer would hold the window.
    QTest::newRow("a pipe") << "pipe"
                            << "It is a pipe";
    // A device: read whole, /dev/zero never ends; /dev/null stands in for it here, and would
    // empty the program if it were read.
    QTest::newRow("a device") << "/dev/null"
                              << "It is a device";
}

void FileLimitsTest::notRegularFiles() {
#ifdef Q_OS_WIN
    QSKIP("a FIFO and /dev/null are POSIX's (windowsPipesAndDevices has Windows' own)");
#else
    QFETCH(QString, kind);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = kind;
    std::unique_ptr<QThread> writer;
    if (kind == QLatin1String("pipe")) {
        path = dir.filePath(QStringLiteral("pipe.kxc"));
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        // Should Open wait for a writer, one comes after two seconds with a line of its own,
        // so that the test ends and fails rather than hanging.
        writer.reset(QThread::create([path] {
            QThread::sleep(2);
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                const char text[] = "from the pipe\r\n";
                [[maybe_unused]] const auto n = ::write(fd, text, sizeof text - 1);
                ::close(fd);
            }
        }));
        writer->start();
    }
    FaultRig rig;
    rig.form->Command7->click();
    const QString program = rig.programText();
    BoxCloser boxes;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(chooseFileFor(rig.form->otc, path));
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.first().startsWith(QStringLiteral("Cannot open")),
             qPrintable(boxes.texts.first()));
    QVERIFY2(boxes.texts.first().contains(shown), qPrintable(boxes.texts.first()));
    QCOMPARE(rig.programText(), program);
    if (writer)
        writer->wait();
#endif
}

void FileLimitsTest::windowsPipesAndDevices() {
#ifndef Q_OS_WIN
    QSKIP("named pipes and NUL are Windows'");
#else
    // A named pipe with its server waiting: opening it connects at once, and it is not read.
    const QString pipe =
        QStringLiteral("\\\\.\\pipe\\kxcontrol-test-%1").arg(QCoreApplication::applicationPid());
    const HANDLE server =
        CreateNamedPipeW(reinterpret_cast<const wchar_t *>(pipe.utf16()), PIPE_ACCESS_DUPLEX,
                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 512, 512, 0, nullptr);
    QVERIFY(server != INVALID_HANDLE_VALUE);
    const kx::ProgramFileRead fromPipe = kx::readProgramFile(pipe);
    CloseHandle(server);
    QCOMPARE(fromPipe.result, kx::ProgramFileRead::Result::NotARegularFile);
    QVERIFY2(kx::programFileReadProblem(fromPipe).startsWith(QStringLiteral("It is a pipe")),
             qPrintable(kx::programFileReadProblem(fromPipe)));
    // NUL, the null device: read whole it would empty the program.
    const kx::ProgramFileRead fromNul = kx::readProgramFile(QStringLiteral("NUL"));
    QCOMPARE(fromNul.result, kx::ProgramFileRead::Result::NotARegularFile);
    QVERIFY2(kx::programFileReadProblem(fromNul).startsWith(QStringLiteral("It is a device")),
             qPrintable(kx::programFileReadProblem(fromNul)));
    // A folder, and a file that is not there, with backslashes.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = QDir::toNativeSeparators(dir.path());
    QCOMPARE(kx::readProgramFile(folder).result, kx::ProgramFileRead::Result::NotARegularFile);
    const kx::ProgramFileRead missing = kx::readProgramFile(folder + QStringLiteral("\\none.kxc"));
    QCOMPARE(missing.result, kx::ProgramFileRead::Result::CannotOpen);
    QVERIFY(!missing.reason.isEmpty());
    // A regular file by its backslashed name, read whole.
    const QString file = folder + QStringLiteral("\\program.kxc");
    QVERIFY(writeFile(file, QByteArrayLiteral("Step : Power\r\n")));
    const kx::ProgramFileRead read = kx::readProgramFile(file);
    QCOMPARE(read.result, kx::ProgramFileRead::Result::Read);
    QCOMPARE(read.bytes, QByteArrayLiteral("Step : Power\r\n"));
#endif
}

void FileLimitsTest::unreadableFile() {
#ifndef Q_OS_LINUX
    QSKIP("/proc/self/mem is Linux's");
#else
    // It opens, but reading from its start gives EIO.
    FaultRig rig;
    rig.form->Command7->click();
    const QString program = rig.programText();
    BoxCloser boxes;
    QVERIFY(chooseFileFor(rig.form->otc, QStringLiteral("/proc/self/mem")));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.first().startsWith(QStringLiteral("Cannot read")),
             qPrintable(boxes.texts.first()));
    QCOMPARE(rig.programText(), program);
#endif
}

void FileLimitsTest::saveUnderASizeLimit() {
#ifdef Q_OS_WIN
    QSKIP("Windows has no file size limit for a process (RLIMIT_FSIZE)");
#else
    // Writes past 1 KB fail with EFBIG (SIGXFSZ ignored); the old file must stay byte for byte
    // and the operator be told once.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("program.kxc"));
    const QByteArray old = "the file as it was\r\n";
    QVERIFY(writeFile(path, old));
    FaultRig rig;
    for (int i = 0; i < 100; ++i)
        rig.form->Command7->click();
    const QString program = rig.programText();
    QVERIFY(program.size() > 5000);

    struct rlimit before {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = before;
    limit.rlim_cur = 1024;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    BoxCloser boxes;
    const bool took = chooseFileFor(rig.form->stc, path);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(took);
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.first().startsWith(QStringLiteral("Cannot save")),
             qPrintable(boxes.texts.first()));
    QCOMPARE(contentsOf(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("program.kxc")});
    QCOMPARE(rig.programText(), program);

    // Without the limit the same save goes through.
    QVERIFY(chooseFileFor(rig.form->stc, path));
    QCOMPARE(boxes.texts.size(), 1);
    QCOMPARE(contentsOf(path), (program + QStringLiteral("\r\n")).toLatin1());
#endif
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
    const QString path = dir.filePath(QStringLiteral("nuls.kxc"));
    QVERIFY(writeFile(path, file));
    QVERIFY(file.count('\0') >= 10);

    FaultRig rig;
    BoxCloser boxes;
    QVERIFY(chooseFileFor(rig.form->otc, path));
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
    QVERIFY(chooseFileFor(rig.form->stc, saved));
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
    chooseFileFor(save ? rig.form->stc : rig.form->otc, dir.filePath(name));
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
    QVERIFY(chooseFileFor(rig.form->stc, good));
    QCOMPARE(contentsOf(good), (program + QStringLiteral("\r\n")).toLatin1());
}

int main(int argc, char *argv[]) {
#ifndef Q_OS_WIN
    // A mount namespace of this process's own, made while it has one thread (Qt starts more):
    // a test binds a file over another there, and nothing of it is seen outside the test.
    // Without root, a user namespace makes it.
    if (::geteuid() == 0) {
        privateMounts = ::unshare(CLONE_NEWNS) == 0;
    } else {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        privateMounts = ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
                        writeFile(QStringLiteral("/proc/self/setgroups"), "deny") &&
                        writeFile(QStringLiteral("/proc/self/uid_map"),
                                  QByteArray::number(uid) + " " + QByteArray::number(uid) + " 1") &&
                        writeFile(QStringLiteral("/proc/self/gid_map"),
                                  QByteArray::number(gid) + " " + QByteArray::number(gid) + " 1");
    }
    privateMounts =
        privateMounts && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
#endif
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    FileLimitsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_file_limits.moc"
