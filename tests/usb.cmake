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

  add_test(NAME vm_usb
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/vm/run-vm.sh ${CMAKE_BINARY_DIR}/vm-cache 180
            ${CMAKE_CURRENT_LIST_DIR}/vm/guest-tests.sh
            $<TARGET_FILE:test_hidapi_transport> $<TARGET_FILE:kx-device-sim>
            $<TARGET_FILE:kxcontrol> ${CMAKE_CURRENT_BINARY_DIR}/vm-plugins
            $<TARGET_FILE:wm-delete> $<TARGET_FILE:kxctl>)
  # Where qemu or the kernel package cannot be had the step says so and is skipped.
  set_tests_properties(vm_usb PROPERTIES LABELS "vm" SKIP_RETURN_CODE 77 TIMEOUT 210)
endif()
