#include "win_hid_device.h"

#include <algorithm>
#include <cstring>
#include <vector>
// clang-format off
#include <windows.h>
// mingw-w64's HID headers declare C functions without saying so to C++.
extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}
// clang-format on

namespace kx::win {

struct HidDevice::Io {
    OVERLAPPED read{};
    OVERLAPPED write{};
    std::vector<unsigned char> readBuffer;
};

WakeEvent::WakeEvent() : m_event(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

WakeEvent::~WakeEvent() {
    if (m_event)
        CloseHandle(m_event);
}

void WakeEvent::set() {
    if (m_event)
        SetEvent(m_event);
}

unsigned long HidDevice::open(const QString &path, quint16 vendorId, quint16 productId) {
    close();
    const std::wstring name = path.toStdWString();
    HANDLE h =
        CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError();
    // The path may already stand for another device than the one listed.
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof attributes;
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    HIDP_CAPS caps{};
    const bool ours = HidD_GetAttributes(h, &attributes) && attributes.VendorID == vendorId &&
                      attributes.ProductID == productId && HidD_GetPreparsedData(h, &preparsed);
    if (ours) {
        const bool capsRead = HidP_GetCaps(preparsed, &caps) == HIDP_STATUS_SUCCESS;
        HidD_FreePreparsedData(preparsed);
        if (capsRead && caps.InputReportByteLength > 0 && caps.OutputReportByteLength > 0) {
            m_handle = h;
            m_inputLength = caps.InputReportByteLength;
            m_outputLength = caps.OutputReportByteLength;
            m_readEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            m_writeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            m_io = new Io;
            m_io->read.hEvent = m_readEvent;
            m_io->write.hEvent = m_writeEvent;
            m_io->readBuffer.resize(m_inputLength);
            if (m_readEvent && m_writeEvent)
                return 0;
            const DWORD error = GetLastError();
            close();
            return error ? error : ERROR_NOT_ENOUGH_MEMORY;
        }
    }
    CloseHandle(h);
    return ERROR_FILE_NOT_FOUND; // another device now, or one that tells nothing
}

unsigned long HidDevice::write(const QByteArray &report) {
    if (!m_handle)
        return ERROR_INVALID_HANDLE;
    std::vector<unsigned char> buffer(m_outputLength, 0);
    std::memcpy(buffer.data(), report.constData(),
                std::min<std::size_t>(buffer.size(), static_cast<std::size_t>(report.size())));
    ResetEvent(m_writeEvent);
    DWORD written = 0;
    if (WriteFile(m_handle, buffer.data(), m_outputLength, &written, &m_io->write))
        return written == m_outputLength ? 0 : ERROR_WRITE_FAULT;
    if (GetLastError() != ERROR_IO_PENDING)
        return GetLastError();
    const bool inTime = WaitForSingleObject(m_writeEvent, 1000) == WAIT_OBJECT_0;
    if (!inTime)
        CancelIoEx(m_handle, &m_io->write);
    // Waits for the write to end, also when it was just cancelled: the buffer must outlive it.
    if (!GetOverlappedResult(m_handle, &m_io->write, &written, TRUE))
        return inTime ? GetLastError() : ERROR_TIMEOUT;
    return written == m_outputLength ? 0 : ERROR_WRITE_FAULT;
}

int HidDevice::read(unsigned char *buf, std::size_t size, int timeoutMs, void *wakeEvent) {
    if (!m_handle)
        return -1;
    DWORD got = 0;
    if (!m_readPending) {
        ResetEvent(m_readEvent);
        if (!ReadFile(m_handle, m_io->readBuffer.data(), m_inputLength, nullptr, &m_io->read)) {
            if (GetLastError() != ERROR_IO_PENDING)
                return -1;
        }
        m_readPending = true;
    }
    const HANDLE events[2] = {m_readEvent, static_cast<HANDLE>(wakeEvent)};
    const DWORD r = WaitForMultipleObjects(wakeEvent ? 2 : 1, events, FALSE,
                                           timeoutMs < 0 ? INFINITE : DWORD(timeoutMs));
    if (r != WAIT_OBJECT_0)
        return r == WAIT_FAILED ? -1 : 0; // woken, or nothing in time: the read stays pending
    m_readPending = false;
    if (!GetOverlappedResult(m_handle, &m_io->read, &got, FALSE))
        return -1;
    // Windows puts the report id first, 0 for a device without numbered reports; hidapi
    // leaves that 0 out, and so does this.
    const unsigned char *data = m_io->readBuffer.data();
    std::size_t length = got;
    if (length > 0 && data[0] == 0) {
        ++data;
        --length;
    }
    length = std::min(length, size);
    std::memcpy(buf, data, length);
    return length > 0 ? static_cast<int>(length) : 0;
}

void HidDevice::close() {
    if (m_handle) {
        if (m_readPending) {
            CancelIoEx(m_handle, &m_io->read);
            DWORD got = 0;
            GetOverlappedResult(m_handle, &m_io->read, &got, TRUE);
            m_readPending = false;
        }
        CloseHandle(m_handle);
        m_handle = nullptr;
    }
    if (m_readEvent)
        CloseHandle(m_readEvent);
    if (m_writeEvent)
        CloseHandle(m_writeEvent);
    m_readEvent = m_writeEvent = nullptr;
    delete m_io;
    m_io = nullptr;
}

} // namespace kx::win
