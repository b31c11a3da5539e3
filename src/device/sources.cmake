# The device layer (kxdevice, Qt Core, hidapi and libudev): HID access, transports, the report
# buffers.
list(APPEND KX_DEVICE_SOURCES
  src/device/transport.h
  src/device/report_framing.cpp
  src/device/hidlink.cpp
  src/device/emulated_transport.cpp
  src/device/fault_plan.cpp
  src/device/default_transport.cpp
  src/device/hidapi_version.cpp
)
if(HIDAPI_FOUND)
  list(APPEND KX_DEVICE_SOURCES
    src/device/hidapi_transport.h
    src/device/hidapi_transport.cpp
  )
endif()
