# The USB path: the hidapi transport's tests against kx-device-sim, and the program itself on a
# simulated controller, inside a virtual machine whose kernel has uhid (tests/vm).
if(TARGET kx-device-sim AND HIDAPI_FOUND)
  add_executable(test_hidapi_transport ${CMAKE_CURRENT_LIST_DIR}/test_hidapi_transport.cpp)
  target_link_libraries(test_hidapi_transport PRIVATE kxdevice Qt6::Test)
  target_compile_definitions(test_hidapi_transport PRIVATE
    KX_DEVICE_SIM_PATH="$<TARGET_FILE:kx-device-sim>")
  add_dependencies(test_hidapi_transport kx-device-sim)

  # The worker threads against simulators that tests/vm/guest-threads.sh starts (scripts/tsan).
  add_executable(test_hidapi_threads ${CMAKE_CURRENT_LIST_DIR}/test_hidapi_threads.cpp)
  target_link_libraries(test_hidapi_threads PRIVATE kxdevice Qt6::Test)

  # Loaded into the unchanged kxcontrol so that the window test can see its controls.
  add_library(kxprobe MODULE ${CMAKE_CURRENT_LIST_DIR}/vm/probe/kxprobe.cpp)
  target_link_libraries(kxprobe PRIVATE Qt6::Widgets)
  set_target_properties(kxprobe PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/vm-plugins/generic)

  # Closes the window as a window manager does (the test display has none).
  find_package(X11 REQUIRED)
  add_executable(wm-delete ${CMAKE_CURRENT_LIST_DIR}/vm/wm_delete.c)
  target_link_libraries(wm-delete PRIVATE X11::X11)

  # Plain Qt counting down as the window's status bar does: the wait's baseline in the machine.
  add_executable(plain-countdown ${CMAKE_CURRENT_LIST_DIR}/vm/plain_countdown.cpp)
  target_link_libraries(plain-countdown PRIVATE Qt6::Widgets)

  # The test machine's work in parts, each in a machine of its own with its own time limit, so
  # that they run side by side where there are cores. Each guest has two processors, which
  # ctest counts: on a two-core machine the parts take turns. The limit (seconds, the second
  # number) is at least twice the slowest run measured on two busy cores (docs/reliability.md);
  # ctest's own limit is above it, so that the machine's own report is what is seen.
  set(kx_vm ${CMAKE_CURRENT_LIST_DIR}/vm)
  set(kx_window_args $<TARGET_FILE:kxcontrol> $<TARGET_FILE:kx-device-sim>
                     ${CMAKE_CURRENT_BINARY_DIR}/vm-plugins $<TARGET_FILE:wm-delete>
                     $<TARGET_FILE:plain-countdown>)
  function(kx_vm_test name limit)
    add_test(NAME ${name}
      COMMAND ${kx_vm}/run-vm.sh ${CMAKE_BINARY_DIR}/vm-cache ${limit} ${kx_vm}/guest-tests.sh
              ${ARGN})
    math(EXPR ctest_limit "${limit} + 60")
    # Where qemu or the kernel package cannot be had the test says so and is skipped.
    set_tests_properties(${name} PROPERTIES LABELS "vm" SKIP_RETURN_CODE 77 PROCESSORS 2
                         TIMEOUT ${ctest_limit})
  endfunction()
  kx_vm_test(vm_transport 300
    transport $<TARGET_FILE:test_hidapi_transport> $<TARGET_FILE:kx-device-sim>)
  kx_vm_test(vm_usb_gadget 300
    usb-gadget $<TARGET_FILE:test_hidapi_transport> $<TARGET_FILE:kx-device-sim>)
  kx_vm_test(vm_window 420 window keys ${kx_window_args})
  kx_vm_test(vm_window_clicks 420 window clicks ${kx_window_args})
  kx_vm_test(vm_window_stop 360 window stop ${kx_window_args})
  kx_vm_test(vm_cli 300 cli $<TARGET_FILE:kxctl> $<TARGET_FILE:kx-device-sim>)
endif()
