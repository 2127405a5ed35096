# Installation layout and the Debian package. Included from the top-level CMakeLists.txt after
# the programs are defined; the programs' own install() lines stand beside their targets.
#
#   bin/                                       servoprog, servoprog-cli
#   share/doc/servoprog/                       docs/*.md and images/, packaging/overview.md (for users)
#   share/applications/<id>.desktop            the menu entry (GUI builds)
#   share/icons/hicolor/{scalable,48x48}/apps  the icon: the SVG and a PNG rendered from it at build time
#   lib/udev/rules.d/60-servoprog.rules        USB access for the user at the seat
#
# scripts/package builds the .deb (cpack -G DEB) from a Release tree configured for /usr.

include(GNUInstallDirs)

set(SERVOPROG_APP_ID io.github.servoprog.ServoProgrammer)  # the desktop file's name and the icon's
set(SERVOPROG_UDEV_RULES_DIR lib/udev/rules.d)  # udev reads /usr/lib/udev/rules.d, not lib64 or multiarch
set(_packaging ${CMAKE_CURRENT_LIST_DIR})

install(FILES ${_packaging}/60-servoprog.rules DESTINATION ${SERVOPROG_UDEV_RULES_DIR})
# The docs folder's README.md is its index (the one the window's link images open).
# The user guide's pictures (docs/images) go along, so that the guide the window opens shows them.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}
  FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
# The project's README.md speaks to developers (scripts/run, scripts/test); someone who installed
# the package gets an overview of the installed commands instead, linking to the files beside it.
install(FILES ${_packaging}/overview.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The licence, where Debian looks for it.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

# The "cannot be opened" notice of the USB layer names the rule where it lies.
target_compile_definitions(servoprog_hidapi PRIVATE
  SERVOPROG_UDEV_RULE_INSTALLED="${CMAKE_INSTALL_PREFIX}/${SERVOPROG_UDEV_RULES_DIR}/60-servoprog.rules"
  SERVOPROG_UDEV_RULE_SOURCE="${_packaging}/60-servoprog.rules")

if(SERVOPROG_BUILD_GUI)
  # The PNG is rendered from the SVG, so the drawing exists once and no binary image is kept.
  find_program(SERVOPROG_RSVG_CONVERT rsvg-convert)  # Debian: librsvg2-bin
endif()
if(SERVOPROG_BUILD_GUI AND NOT SERVOPROG_RSVG_CONVERT)
  message(WARNING "rsvg-convert not found (Debian: librsvg2-bin): the 48 x 48 icon is not made")
endif()
if(SERVOPROG_BUILD_GUI AND SERVOPROG_RSVG_CONVERT)
  set(_icon_png ${CMAKE_CURRENT_BINARY_DIR}/packaging/${SERVOPROG_APP_ID}.png)
  add_custom_command(OUTPUT ${_icon_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
    COMMAND ${SERVOPROG_RSVG_CONVERT} --width 48 --height 48 --format png --output ${_icon_png}
            ${_packaging}/servoprog.svg
    DEPENDS ${_packaging}/servoprog.svg
    COMMENT "Rendering the 48 x 48 icon"
    VERBATIM)
  add_custom_target(servoprog_icon ALL DEPENDS ${_icon_png})
  install(FILES ${_icon_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)
endif()
if(SERVOPROG_BUILD_GUI)
  install(FILES ${_packaging}/${SERVOPROG_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${_packaging}/servoprog.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${SERVOPROG_APP_ID}.svg)
endif()

# --- the Debian package ---
set(SERVOPROG_MAINTAINER "servoprog developers <servoprog@users.noreply.github.com>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME servoprog)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "servoprog developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programmer for RC servos through a USB program card")
# The long description, wrapped for dpkg (CPack puts a blank before every line).
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Reads, edits and writes the parameters of programmable RC servos through\n"
  "the USB servo program card (vendor 0x0471, product 0x13AA): travel,\n"
  "neutral, damping, power, sensitivity, signal modes and protection limits.\n"
  "Keeps parameter blocks in files, applies sealed configuration files,\n"
  "updates the firmware of the servo and of the card, and drives a servo\n"
  "from a pulse generator window. Every write first keeps the servo's block\n"
  "as a backup. Comes with servoprog-cli for the same jobs from a terminal,\n"
  "a simulator of the card and the servos, and a udev rule that gives the\n"
  "user at the local seat access to the card.")
# The package installs to /usr: the tree it is made from is configured with
# -DCMAKE_INSTALL_PREFIX=/usr (scripts/package), so that the programs look for their files there.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # servoprog_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SERVOPROG_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://servoprog.github.io")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # dpkg-shlibdeps (dpkg-dev) finds the libraries' packages
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${_packaging}/postinst;${_packaging}/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
