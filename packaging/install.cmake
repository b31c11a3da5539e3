# Installation (cmake --install) and the Debian package (cpack, scripts/package).
# Included from the top CMakeLists.txt after the program's targets; the executables carry their
# own install rules (bin/kxcontrol, bin/kx-device-sim).

set(KX_APP_ID org.kxcontrol.kxcontrol)
set(KX_UDEV_RULES_DIR lib/udev/rules.d CACHE STRING
    "Folder of the udev rule, relative to the install prefix (the package puts it in /usr/lib/udev/rules.d)")
# Who answers for the package, and where the project lives: the one place for both. The package's
# Maintainer field, its copyright file and changelog, the AppStream metainfo and the man pages
# take them from here.
set(kx_maintainer "The kxcontrol developers <kxcontrol@kxcontrol.example.org>")
set(kx_maintainer_help "Maintainer of the Debian package, as \"Name <address>\"")
set(KX_PACKAGE_MAINTAINER "${kx_maintainer}" CACHE STRING "${kx_maintainer_help}")
# A build folder configured before the project had an address of its own keeps the placeholder
# it had then in its cache, an address lintian rejects: that one gives way to the current
# default. A maintainer given on purpose (-DKX_PACKAGE_MAINTAINER=...) stays.
if(KX_PACKAGE_MAINTAINER STREQUAL "The kxcontrol developers <kxcontrol@localhost>")
  set(KX_PACKAGE_MAINTAINER "${kx_maintainer}" CACHE STRING "${kx_maintainer_help}" FORCE)
endif()
set(KX_HOMEPAGE "https://kxcontrol.example.org/" CACHE STRING
    "The project's homepage (the package's Homepage field, the metainfo's homepage URL)")
# The package's own revision: kxcontrol 1.0.2 packaged the first time is 1.0.2-1.
set(KX_DEBIAN_REVISION 1)
set(KX_DEBIAN_VERSION ${PROJECT_VERSION}-${KX_DEBIAN_REVISION})
# The maintainer without the address, for the metainfo's developer name.
string(REGEX REPLACE " *<.*$" "" KX_MAINTAINER_NAME "${KX_PACKAGE_MAINTAINER}")
string(REGEX REPLACE "^.*<(.*)>.*$" "\\1" KX_MAINTAINER_ADDRESS "${KX_PACKAGE_MAINTAINER}")

set(kx_packaging ${CMAKE_CURRENT_LIST_DIR})

# The release date in the metainfo is the day of configuring, or SOURCE_DATE_EPOCH's day when
# that is set, so that a rebuild from the same sources gives the same file.
string(TIMESTAMP KX_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(${kx_packaging}/${KX_APP_ID}.metainfo.xml
               ${CMAKE_BINARY_DIR}/packaging/${KX_APP_ID}.metainfo.xml @ONLY)
configure_file(${kx_packaging}/debian/copyright ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)

# The changelog and the man pages, compressed as Debian keeps them (gzip -9n: no name, no time,
# so that the same sources give the same files).
set(kx_compressed)
foreach(page IN ITEMS debian/changelog man/kxcontrol.1 man/kx-device-sim.1)
  get_filename_component(name ${page} NAME)
  configure_file(${kx_packaging}/${page} ${CMAKE_BINARY_DIR}/packaging/${name} @ONLY)
  set(out ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND sh -c "gzip -9n -c \"$1\" >\"$2\"" sh ${CMAKE_BINARY_DIR}/packaging/${name} ${out}
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/${name}
    VERBATIM)
  list(APPEND kx_compressed ${out})
endforeach()
add_custom_target(kx_package_docs ALL DEPENDS ${kx_compressed})

install(FILES ${kx_packaging}/70-kxcontrol.rules DESTINATION ${KX_UDEV_RULES_DIR})
install(FILES ${kx_packaging}/${KX_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${kx_packaging}/${KX_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
# The type of program files (*.kxc, a kind of text/plain); shared-mime-info's trigger adds it
# to the desktop's database.
install(FILES ${kx_packaging}/${KX_APP_ID}.xml DESTINATION share/mime/packages)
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
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright DESTINATION share/doc/kxcontrol)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION share/doc/kxcontrol
        RENAME changelog.Debian.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/kxcontrol.1.gz
              ${CMAKE_BINARY_DIR}/packaging/kx-device-sim.1.gz
        DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kxcontrol)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KX_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KX_HOMEPAGE}")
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
# The libraries come from the binaries (dpkg-shlibdeps), but for hidapi and libudev, which the
# device layer opens when it first needs them; the window also needs a Qt platform plugin, which
# no binary links to, and the faces it names: DejaVu Sans Condensed (extra) for the window,
# DejaVu Sans Mono (core) for the program box where the desktop names no fixed-width face.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libhidapi-hidraw0, libudev1, qt6-qpa-plugins, fonts-dejavu-core, fonts-dejavu-extra")
# The rule needs a udev daemon to take effect.
# Qt's own texts (dialog buttons, key names) in the desktop's language.
# On a Wayland desktop, Qt's Wayland platform: without it the window falls back to X11 through
# XWayland without a word. kxctl's completion (/usr/share/bash-completion/completions/kxctl) is
# loaded by bash-completion.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev, qt6-translations-l10n, qt6-wayland, bash-completion")
# The desktop's own file chooser: GNOME's through Qt's GTK theme, or the XDG desktop portal's.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-gtk-platformtheme | qt6-xdgdesktopportal-platformtheme")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${kx_packaging}/debian/postinst ${kx_packaging}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

# The package test builds the package from this tree and checks it (as root it also installs and
# removes it). A sanitizer build is not what gets packaged, so it has no such test.
if(BUILD_TESTING AND NOT KX_SANITIZE)
  add_test(NAME package
    COMMAND ${kx_packaging}/test-package.sh ${KX_DEBIAN_VERSION} ${CMAKE_BINARY_DIR} ${CMAKE_CPACK_COMMAND})
  set_tests_properties(package PROPERTIES LABELS package TIMEOUT 600)
endif()

# kxctl's bash completion offers what kxctl takes.
if(BUILD_TESTING AND TARGET kxctl)
  add_test(NAME cli_completion
    COMMAND ${CMAKE_SOURCE_DIR}/tests/cli_completion.sh ${kx_packaging}/kxctl.bash-completion
            $<TARGET_FILE:kxctl>)
endif()
