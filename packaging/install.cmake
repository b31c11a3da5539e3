# Installation (cmake --install) and the Debian package (cpack, scripts/package).
# Included from the top CMakeLists.txt after the program's targets; the executables carry their
# own install rules (bin/kxcontrol, bin/kx-device-sim).

set(KX_APP_ID org.kxcontrol.kxcontrol)
set(KX_UDEV_RULES_DIR lib/udev/rules.d CACHE STRING
    "Folder of the udev rule, relative to the install prefix (the package puts it in /usr/lib/udev/rules.d)")
set(KX_PACKAGE_MAINTAINER "The kxcontrol developers <kxcontrol@localhost>" CACHE STRING
    "Maintainer field of the Debian package")

set(kx_packaging ${CMAKE_CURRENT_LIST_DIR})

# The release date in the metainfo is the day of configuring, or SOURCE_DATE_EPOCH's day when
# that is set, so that a rebuild from the same sources gives the same file.
string(TIMESTAMP KX_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(${kx_packaging}/${KX_APP_ID}.metainfo.xml
               ${CMAKE_BINARY_DIR}/packaging/${KX_APP_ID}.metainfo.xml @ONLY)

install(FILES ${kx_packaging}/70-kxcontrol.rules DESTINATION ${KX_UDEV_RULES_DIR})
install(FILES ${kx_packaging}/${KX_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${kx_packaging}/${KX_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${KX_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/kxcontrol)

# kxctl's manual page (compressed, as Debian keeps them) and its bash completion.
if(TARGET kxctl)
  find_program(KX_GZIP gzip REQUIRED)
  set(KX_VERSION ${PROJECT_VERSION})
  configure_file(${kx_packaging}/kxctl.1 ${CMAKE_BINARY_DIR}/packaging/kxctl.1 @ONLY)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/packaging/kxctl.1.gz
    COMMAND ${KX_GZIP} -9nc ${CMAKE_BINARY_DIR}/packaging/kxctl.1 > ${CMAKE_BINARY_DIR}/packaging/kxctl.1.gz
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/kxctl.1
    VERBATIM)
  add_custom_target(kxctl_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/kxctl.1.gz)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/kxctl.1.gz DESTINATION share/man/man1)
  install(FILES ${kx_packaging}/kxctl.bash-completion
          DESTINATION share/bash-completion/completions RENAME kxctl)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/docs/window.png ${CMAKE_SOURCE_DIR}/docs/window-run.png
              ${CMAKE_SOURCE_DIR}/docs/timeline.png DESTINATION share/doc/kxcontrol/docs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kxcontrol)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "controller for a four-channel USB HID output device")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "In one window the operator chooses power, direction, duration, frequency and\n"
    "channels, tests them on the device (USB 04d8:fef3), collects them as program\n"
    "steps, keeps programs as .kxc text files, plays a program on the device step by\n"
    "step, stores it in the device and sets its master run time.\n"
    "kxctl does the same from a terminal or a script, without a display.\n"
    "The package gives the person at the desk access to the device through a udev\n"
    "rule, and brings kx-device-sim, which stands in for the device where /dev/uhid\n"
    "exists.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the binaries (dpkg-shlibdeps); the window also needs a Qt platform
# plugin, which no binary links to, and the faces it names: DejaVu Sans Condensed (extra) for
# the window, DejaVu Sans Mono (core) for the program box where the desktop names no
# fixed-width face.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core, fonts-dejavu-extra")
# The rule needs a udev daemon to take effect.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${kx_packaging}/debian/postinst ${kx_packaging}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

# The package test builds the package from this tree and checks it (as root it also installs and
# removes it). A sanitizer build is not what gets packaged, so it has no such test.
if(BUILD_TESTING AND NOT KX_SANITIZE)
  add_test(NAME package
    COMMAND ${kx_packaging}/test-package.sh ${PROJECT_VERSION} ${CMAKE_BINARY_DIR} ${CMAKE_CPACK_COMMAND})
  set_tests_properties(package PROPERTIES LABELS package TIMEOUT 600)
endif()

# kxctl's bash completion offers what kxctl takes.
if(BUILD_TESTING AND TARGET kxctl)
  add_test(NAME cli_completion
    COMMAND ${CMAKE_SOURCE_DIR}/tests/cli_completion.sh ${kx_packaging}/kxctl.bash-completion
            $<TARGET_FILE:kxctl>)
endif()
