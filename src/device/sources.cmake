# The device layer (kxdevice, Qt Core, hidapi and libudev; on Linux the last two are opened on
# first use): HID access, transports, the report buffers.
list(APPEND KX_DEVICE_SOURCES
  src/device/transport.h
  src/device/report_framing.cpp
  src/device/hidlink.cpp
  src/device/emulated_transport.cpp
  src/device/fault_plan.cpp
  src/device/default_transport.cpp
  src/device/hidapi_version.cpp
)
list(APPEND KX_DEVICE_SOURCES
  src/device/hidapi_transport.h
  src/device/hidapi_transport.cpp
  src/device/hid_listing.h
  src/device/hid_listing.cpp
)
if(WIN32)
  list(APPEND KX_DEVICE_SOURCES src/device/win_hid_device.h src/device/win_hid_device.cpp
    src/device/system_error_win.cpp)
else()
  list(APPEND KX_DEVICE_SOURCES src/device/system_error_posix.cpp src/device/usb_libraries.cpp)
endif()
