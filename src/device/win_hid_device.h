// One HID device on Windows through its own file handle with overlapped I/O, so that the
// worker's wait for input also ends when a report is to be sent or the worker is to stop (the
// wake-up event): hidapi's hid_read_timeout can wait on nothing but the device.
#pragma once

#include <QByteArray>
#include <QString>

namespace kx::win {

// An auto-reset event: set() ends one wait of a read that was given it.
class WakeEvent {
public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent &) = delete;
    WakeEvent &operator=(const WakeEvent &) = delete;
    void set();
    void *handle() const { return m_event; } // nullptr where no event could be had
private:
    void *m_event = nullptr;
};

class HidDevice {
public:
    HidDevice() = default;
    ~HidDevice() { close(); }
    HidDevice(const HidDevice &) = delete;
    HidDevice &operator=(const HidDevice &) = delete;

    // Opens the device interface at path (as hidapi lists it) when it is the device with these
    // ids. Returns 0, or Windows' error code: ERROR_ACCESS_DENIED or ERROR_SHARING_VIOLATION
    // where another program holds it, ERROR_FILE_NOT_FOUND where the path is now another
    // device's.
    unsigned long open(const QString &path, quint16 vendorId, quint16 productId);
    bool isOpen() const { return m_handle != nullptr; }
    // Sends one report: its first byte the report id (0), padded to the device's output
    // report length. Waits at most a second for the device to take it. Returns 0, or Windows'
    // error code (ERROR_TIMEOUT when the device did not take it in time).
    unsigned long write(const QByteArray &report);
    // > 0: bytes of one input report, without its report id 0 (as hidapi gives it);
    // 0: nothing within timeoutMs (-1: no limit), or woken through wakeEvent (may be nullptr);
    // < 0: the device is gone. A read that was not answered stays pending for the next call.
    int read(unsigned char *buf, std::size_t size, int timeoutMs, void *wakeEvent);
    void close();

private:
    void *m_handle = nullptr; // the device's HANDLE
    void *m_readEvent = nullptr;
    void *m_writeEvent = nullptr;
    struct Io;
    Io *m_io = nullptr; // the OVERLAPPED structures and the read buffer
    bool m_readPending = false;
    unsigned long m_inputLength = 0;
    unsigned long m_outputLength = 0;
};

} // namespace kx::win
