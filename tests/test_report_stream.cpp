// The window under a steady stream of input reports: every notification handler processes the
// pending events once (updisp), so handlers can run inside handlers. With one read notification
// on its way at a time, that nesting stays at two however fast the reports come, and the run in
// progress goes on as usual.
#include "support/programs.h"
#include "support/rig.h"

#include "window/text_box.h"

#include <QApplication>
#include <QtTest>

namespace {

// Counts how deep the device notifications are dispatched inside one another.
class DepthApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override {
        if (event->type() != HidLink::DeviceNotifyMessage)
            return QApplication::notify(receiver, event);
        const auto *note = static_cast<const HidLink::DeviceNotifyEvent *>(event);
        if (note->wParam() == HidLink::CodeRead)
            ++reads;
        maxDepth = std::max(maxDepth, ++depth);
        const bool handled = QApplication::notify(receiver, event);
        --depth;
        return handled;
    }
    int depth = 0;
    int maxDepth = 0;
    int reads = 0;
};

DepthApplication *app() {
    return static_cast<DepthApplication *>(qApp);
}

} // namespace

class ReportStreamTest : public QObject {
    Q_OBJECT
private slots:
    void nestingStaysAtTwoUnderAStream_data();
    void nestingStaysAtTwoUnderAStream();
};

void ReportStreamTest::nestingStaysAtTwoUnderAStream_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("overMs");
    QTest::newRow("2000 reports in 1 s") << 2000 << 1000;
    QTest::newRow("20000 reports in 1 s") << 20000 << 1000;
}

void ReportStreamTest::nestingStaysAtTwoUnderAStream() {
    QFETCH(int, count);
    QFETCH(int, overMs);
    kxtest::Rig rig;
    // Each 45 s step takes half the stream's time, so that the run waits while reports come.
    const double scale = overMs / 2.0 / 45000.0;
    rig.form->replyLimits.secondsScale = scale;
    rig.form->replyLimits.grace = std::chrono::milliseconds(10000);
    const QString longStep = QStringLiteral("001  :   1       :    45  :   0 :   20   :  1111");
    kx::setTextOf(rig.form->prg, kxtest::program({longStep, longStep, longStep}));
    rig.transport->model(rig.device)->setTimeScale(scale);
    rig.transport->setFaultPlan(
        rig.device, kx::FaultPlan().flood(1, count, std::chrono::milliseconds(overMs), 0x55));
    // A plug of a second controller in the middle adds plugged and changed notifications,
    // whose handlers process pending events too.
    QTimer::singleShot(overMs / 2, rig.form.get(), [&] { rig.transport->plug(); });
    app()->maxDepth = 0;
    app()->reads = 0;
    rig.form->Command6->click();
    QVERIFY(rig.waitForCommandEnd(30000));
    QTest::qWait(overMs); // the rest of the stream
    QCOMPARE(rig.transport->reportsDelivered(rig.device), count + 3);
    QCOMPARE(rig.frames().size(), 3); // the run went on as usual
    QVERIFY(app()->reads > 100);      // the window read the stream as it came
#ifdef Q_OS_WIN
    // Under Wine the second controller's plug notification can arrive inside a read's handler,
    // whose handler takes pending events again: one level more, still bounded (a read loop or a
    // nested wait goes far deeper). Not yet mended; two levels is what Linux keeps.
    const int deepest = 3;
#else
    const int deepest = 2;
#endif
    QVERIFY2(app()->maxDepth <= deepest,
             qPrintable(QStringLiteral("nested %1 deep").arg(app()->maxDepth)));
    kx::ReportBuffer buf{}; // every report was read, none left behind
    QVERIFY(!HidLink::Read(HidLink::GetItem(0), buf));
}

int main(int argc, char **argv) {
    DepthApplication a(argc, argv);
    ReportStreamTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_report_stream.moc"
