# The Debian package: `cpack -G DEB` in the build folder (after building) gives
# tilvesen_<version>_<arch>.deb with the layout of packaging/CMakeLists.txt under /usr, and
# tilvesen-dbgsym_<version>_<arch>.ddeb with the debug symbols split off its program and libraries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tilvesen)
set(CPACK_PACKAGE_VENDOR Tessaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop window onto the Tilvesen web service")
# Lines of at most 80 columns; an empty line starts a paragraph.
set(CPACK_PACKAGE_DESCRIPTION [[
Tilvesen shows the website of the Tilvesen service in a window of its own,
drawn by WebKitGTK, with a loading screen and plain-language status screens
in Turkish, English and Arabic.

It reloads the page by itself when the network comes back, signs in through
the default web browser, tells screen readers what changes and says when an
update is out. It runs once per desktop session.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TILVESEN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${TILVESEN_MAIN_HOST}/")
# CPack strips the program and libraries itself and keeps what it strips off in the -dbgsym
# package (found by build id under /usr/lib/debug); stripping at install time would leave it nothing.
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebugSymbolsPackage.cmake)
# The libraries' packages (GTK 3, WebKitGTK 4.1 and the rest) come from dpkg-shlibdeps. Every
# status screen draws its pictogram with the Material Icons font, which nothing else brings.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-material-design-icons-iconfont")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, hicolor-icon-theme, hunspell-tr, hunspell-en-us, hunspell-ar")
include(CPack)
