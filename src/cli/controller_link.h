// The controller a kxctl command talks to, through the HID access library: the listing of the
// attached controllers, the choice of one, its reports and its unplug.
#pragma once

#include "cli/controllers.h"
#include "device/report_framing.h"
#include "runner/program_engine.h"

#include <QObject>
#include <QStringList>
#include <cstdint>

namespace kx::cli {

class ControllerLink final : public QObject, public ReportSink {
    Q_OBJECT
public:
    explicit ControllerLink(QObject *parent = nullptr);
    ~ControllerLink() override;

    // Starts watching the devices, through the USB transport unless another one is installed;
    // listed follows once every device attached now has been seen.
    void open();
    // Ends the watching (and the device layer's worker threads); harmless when repeated.
    void close();

    // The attached controllers, in kxctl list's order; complete once listed has come.
    QList<ControllerEntry> controllers() const;

    // The controller at node takes the commands from now on. False if it is not attached.
    // everyReport: each input report is passed on as the transport delivers it, none lost to
    // the library's queue of waiting reports (which keeps the latest 64 for a reader that
    // is behind); for monitor, which must show them all.
    bool use(const QString &node, bool everyReport = false);
    QString node() const { return m_node; }

    // Sends one output report to the controller in use; returns its number among the reports
    // sent to it, 0 when it was not taken.
    std::uint64_t send(const ReportBuffer &outbuf) override;

signals:
    void listed();
    // An input report of the controller in use: byte 0 the report ID, byte 1 the reply code;
    // writesBefore: how many of the reports sent had gone out when it arrived.
    void reportArrived(const kx::ReportBuffer &inbuf, quint64 writesBefore);
    // The controller in use has left.
    void unplugged();
    // A report sent to the controller in use could not be written.
    void writeFailed(const QString &reason);

protected:
    // The library's notifications (HidLink::DeviceNotifyMessage) come here.
    bool event(QEvent *e) override;

private:
    QStringList m_refused; // nodes that refused this user
    std::int32_t m_handle = 0;
    QString m_node;
    bool m_open = false;
};

} // namespace kx::cli
