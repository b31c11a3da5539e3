// Any sequence of input reports of any length, of plugs and unplugs, and of notifications with
// any code for any handle, fed to the window through the emulated transport and the HID access
// library: nothing breaks, and afterwards the status window and the controls agree with the
// connection state and the last reply.
#include "device/emulated_transport.h"
#include "device/hidlink.h"
#include "window/mainform.h"
#include "window/text_box.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

struct Input {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at = 0;
    bool done() const { return at >= size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
};

// A handle as the fuzzer picks it: mostly small (the ones the library hands out), sometimes any.
std::int32_t handle(Input &in) {
    const std::uint8_t b = in.byte();
    if (b < 0xF0)
        return b % 8;
    std::int32_t h = 0;
    for (int i = 0; i < 4; ++i)
        h = static_cast<std::int32_t>(static_cast<std::uint32_t>(h) << 8 | in.byte());
    return h;
}

QString expectedStatus(const MainForm &f) {
    QString text = f.cstat == 1 ? QStringLiteral(" USB Controller Connected \r\n")
                                : QStringLiteral(" USB Controller Disconnected\r\n");
    switch (f.dy) {
    case 3:
        return text + QStringLiteral(" Command Executed");
    case 6:
        return text + QStringLiteral(" Master Time Set");
    case 11:
        return text + QStringLiteral(" Command Saved");
    default:
        return text;
    }
}

void settle() {
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    auto owned = std::make_unique<kx::EmulatedTransport>(0.0);
    kx::EmulatedTransport *transport = owned.get();
    HidLink::installTransport(std::move(owned));
    const QString device = transport->plug();
    int devices = 1;
    {
        MainForm form;
        settle();
        Input in{data, size};
        while (!in.done()) {
            switch (in.byte() % 7) {
            case 0: { // a report of any length, up to 511 bytes
                const std::uint8_t head = in.byte();
                const int length = head & 0x7F ? (head & 0x7F) % 16 : 0;
                QByteArray report(length + (head & 0x80 ? 256 + in.byte() : 0), '\0');
                for (qsizetype i = 0; i < report.size() && !in.done(); ++i)
                    report[i] = static_cast<char>(in.byte());
                transport->inject(device, report);
                break;
            }
            case 1: { // a notification with any code for any handle
                const std::int32_t code = static_cast<std::int8_t>(in.byte());
                QCoreApplication::postEvent(&form,
                                            new HidLink::DeviceNotifyEvent(code, handle(in)));
                break;
            }
            case 2:
                transport->unplug(device);
                break;
            case 3:
                transport->replug(device);
                break;
            case 4: // another device, ours or not
                if (devices < 8) {
                    ++devices;
                    const bool ours = in.byte() & 1;
                    transport->plug(ours ? 0x04D8 : in.byte(), ours ? 0xFEF3 : in.byte());
                }
                break;
            case 5:
                QCoreApplication::processEvents();
                break;
            case 6: { // a burst of replies with one code
                const int n = 1 + in.byte() % 128;
                QByteArray report(8, '\0');
                report[0] = static_cast<char>(in.byte());
                for (int i = 0; i < n; ++i)
                    transport->inject(device, report);
                break;
            }
            }
        }
        settle();

        check(form.cstat == 0 || form.cstat == 1);
        check(form.dy >= 0 && form.dy <= 255);
        check(kx::textOf(form.dsp) == expectedStatus(form));
        // The controls stand in one of the three looks: start-up, idle or busy.
        QWidget *group[] = {form.Command6, form.Command7, form.Command11, form.Command5,
                            form.rn,       form.pgc,      form.up1,       form.lp};
        const bool first = group[0]->isEnabled();
        for (QWidget *w : group)
            check(w->isEnabled() == first);
        check(!(first && form.stp->isEnabled()));
        form.close();
    }
    HidLink::installTransport(nullptr);
    return 0;
}
