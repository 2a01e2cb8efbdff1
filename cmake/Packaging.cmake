# Install layout and the Debian package (cpack -G DEB, see scripts/package). Views, QML,
# assets, the product file and the fallback fonts are resources inside the executable;
# beside it go only the desktop entry, the user unit and the documents.
include(GNUInstallDirs)

set(GS_PACKAGE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/guest-screen)
# Installing (and so cpack) does not build the tests, benchmarks and stand first; the
# program is built by scripts/package before it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# Qt's project setup asks for an $ORIGIN run path; the program links only system libraries.
set_target_properties(guest-screen guest-screen-keyring PROPERTIES INSTALL_RPATH "")
install(TARGETS guest-screen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Found by the program at <bindir>/../libexec/guest-screen.
install(TARGETS guest-screen-keyring RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/guest-screen)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/guest-screen.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Not GNUInstallDirs' libdir: systemd looks in <prefix>/lib/systemd/user on every architecture.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/guest-screen.service DESTINATION lib/systemd/user)
install(FILES ${PROJECT_SOURCE_DIR}/docs/operators.md DESTINATION ${GS_PACKAGE_DOCDIR})

# The fonts compiled into the program travel with their licence, read from the same
# variables that pick the fonts, so a new font cannot ship without it.
get_directory_property(GS_PACKAGE_FONT_LICENSE DIRECTORY ${PROJECT_SOURCE_DIR}/src/brand
    DEFINITION GS_FALLBACK_FONT_LICENSE)
get_directory_property(GS_PACKAGE_FONTS DIRECTORY ${PROJECT_SOURCE_DIR}/src/brand
    DEFINITION GS_FALLBACK_FONTS)
if(NOT GS_PACKAGE_FONT_LICENSE OR NOT GS_PACKAGE_FONTS)
    message(FATAL_ERROR "Packaging: the bundled fonts or their licence are not known")
endif()
foreach(font IN LISTS GS_PACKAGE_FONTS)
    if(NOT font MATCHES "^Inter-")
        message(FATAL_ERROR "Packaging: ${font} is bundled but only Inter's licence is shipped")
    endif()
endforeach()
install(FILES ${GS_PACKAGE_FONT_LICENSE} DESTINATION ${GS_PACKAGE_DOCDIR}
    RENAME Inter-copyright.txt)

# Package version: the project's, then the commit count and hash, so every newer commit
# installs over an older one.
set(GS_PACKAGE_VERSION ${PROJECT_VERSION})
find_package(Git QUIET)
if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE gs_commit_count
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE gs_count_result)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short HEAD
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE gs_commit_hash
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE gs_hash_result)
    if(gs_count_result EQUAL 0 AND gs_hash_result EQUAL 0)
        string(APPEND GS_PACKAGE_VERSION "+git${gs_commit_count}.${gs_commit_hash}")
    endif()
endif()

set(GS_PACKAGE_MAINTAINER
    "Guest screen maintainers <maintainers@users.noreply.c-seed-b2aa9e0a.example>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME guest-screen)
set(CPACK_PACKAGE_VERSION ${GS_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "Guest screen maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "guest-facing second display for a restaurant POS terminal")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Shows the guest the POS terminal's open order live on a second display: order lines, "
    "promotions, loyalty points and payment. Paired with its terminal by a connect code; "
    "runs full screen as a systemd user service of the graphical session.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGE_INSTALL_DIRECTORY guest-screen)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Kept unstripped: a crash report names its frames from the executable's debug information.
set(CPACK_STRIP_FILES OFF)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GS_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What dpkg-shlibdeps cannot see: QML modules the views import at run time, the keyring
# library QtKeychain opens by name and a Secret Service to keep the pairing across restarts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtqml, qml6-module-qtqml-workerscript, qml6-module-qtquick, \
qml6-module-qtquick-window, qml6-module-qtquick-layouts, libsecret-1-0, \
gnome-keyring | libkf5wallet-bin")
# Pictures from the server in WebP and the like; emoji in names drawn in colour.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, fonts-noto-color-emoji")
# Restart on upgrade, stop on removal, in the user sessions that run the screen.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/postinst ${PROJECT_SOURCE_DIR}/packaging/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
