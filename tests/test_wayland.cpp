// The window on Wayland: started by tests/wayland.sh under a headless Wayland compositor
// (weston) with Qt's Wayland platform, on an emulated controller. Save Step and Run File are
// clicked with Qt's test input, and the compositor's own screenshot shows the window as drawn.
#include "program/program_text.h"
#include "support/answers.h"
#include "support/rig.h"
#include "window/text_box.h"

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Pixels of the colour c (within a small tolerance for the renderer's rounding).
qsizetype pixelsOf(const QImage &image, QColor c) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qsizetype n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (std::abs(qRed(line[x]) - c.red()) <= 2 &&
                std::abs(qGreen(line[x]) - c.green()) <= 2 &&
                std::abs(qBlue(line[x]) - c.blue()) <= 2)
                ++n;
    }
    return n;
}

// The compositor's picture of its output, taken by weston-screenshooter; null when it failed.
QImage compositorScreenshot(QString *log) {
    QTemporaryDir dir;
    QProcess shooter;
    shooter.setWorkingDirectory(dir.path());
    shooter.setProcessChannelMode(QProcess::MergedChannels);
    shooter.start(QStringLiteral("weston-screenshooter"), QStringList());
    // The compositor answers from its own loop; this process's windows need not draw meanwhile.
    const bool ended = shooter.waitForFinished(30000);
    *log = QString::fromLocal8Bit(shooter.readAll());
    if (!ended || shooter.exitCode() != 0)
        return QImage();
    const QStringList shots = QDir(dir.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    return shots.isEmpty() ? QImage() : QImage(dir.filePath(shots.first()));
}

} // namespace

class TestWayland : public QObject {
    Q_OBJECT
private slots:
    void windowRunsAProgramOnWayland();
};

void TestWayland::windowRunsAProgramOnWayland() {
#ifdef Q_OS_WIN
    QSKIP("Wayland is a Linux desktop's; Windows draws the window through its own platform");
#endif
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    kxtest::Answers answers; // a box nobody expected is rejected and named below
    kxtest::Rig rig;
    MainForm &f = *rig.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));

    // Two steps, the second on channels 1 and 3 alone, as the operator clicks them.
    QTest::mouseClick(f.Command7, Qt::LeftButton);
    QTest::mouseClick(f.MK[1], Qt::LeftButton);
    QTest::mouseClick(f.MK[3], Qt::LeftButton);
    QTest::mouseClick(f.Command7, Qt::LeftButton);
    const QString program = kx::textOf(f.prg);
    QVERIFY2(
        program.endsWith(QStringLiteral("\r\n002  :   1       :    05  :   0 :   20   :  1010")),
        qPrintable(program));

    QSignalSpy finished(&f.programEngine(), &kx::ProgramEngine::finished);
    const qsizetype before = rig.frames().size();
    QTest::mouseClick(f.Command6, Qt::LeftButton);
    QVERIFY(f.programCommandInProgress());
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().at(0).value<kx::ProgramEngine::End>(), kx::ProgramEngine::End::Done);
    const QList<QByteArray> sent = rig.frames().mid(before);
    QCOMPARE(sent.size(), 2);
    // Run Step, 25 %, 5 s, clockwise, 100, 20 Hz, channels 1 and 3 (bits 1 and 3 over bit 0).
    QCOMPARE(kxtest::hexOf(sent.at(1)), QStringLiteral("00 03 01 05 00 64 14 0B 00"));
    QCOMPARE(kx::textOf(f.prg), program);
    QVERIFY2(answers.unanswered.isEmpty(), qPrintable(answers.unanswered.join(", ")));

    // What the compositor shows: the window with its two pale cyan boxes (the program and the
    // status) and its three pink displays, drawn at the screen's scale.
    QString log;
    f.repaint(); // drawn and handed to the compositor now, not at the next frame
    const QImage shot = compositorScreenshot(&log);
    QVERIFY2(!shot.isNull(), qPrintable(QStringLiteral("no screenshot: ") + log));
    const QString keep = qEnvironmentVariable("KX_WAYLAND_SCREENSHOT");
    if (!keep.isEmpty())
        shot.save(keep);
    const qreal dpr = f.devicePixelRatioF();
    const QSize screen = f.screen()->geometry().size() * dpr;
    QCOMPARE(shot.size(), screen);
    const qsizetype cyan = pixelsOf(shot, QColor(192, 255, 255));
    const qsizetype boxes = qsizetype(
        (f.prg->width() * f.prg->height() + f.dsp->width() * f.dsp->height()) * dpr * dpr);
    // Most of both boxes is their background; the rest is their text and frames.
    QVERIFY2(cyan > boxes / 2 && cyan <= boxes,
             qPrintable(QStringLiteral("%1 cyan pixels for boxes of %2").arg(cyan).arg(boxes)));
    const qsizetype pink = pixelsOf(shot, QColor(255, 192, 192));
    const qsizetype displays =
        qsizetype((f.sectxt->width() * f.sectxt->height() + f.frqtxt->width() * f.frqtxt->height() +
                   f.mt->width() * f.mt->height()) *
                  dpr * dpr);
    QVERIFY2(
        pink > displays / 3 && pink <= displays,
        qPrintable(QStringLiteral("%1 pink pixels for displays of %2").arg(pink).arg(displays)));
}

QTEST_MAIN(TestWayland)
#include "test_wayland.moc"
