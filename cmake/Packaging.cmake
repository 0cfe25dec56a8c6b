# The Debian package: `cpack -G DEB` in the build folder (after building) gives
# tilvesen_<version>_<arch>.deb with the layout of packaging/CMakeLists.txt under /usr.
set(TILVESEN_PACKAGE_MAINTAINER "Tessaro <packages@${TILVESEN_MAIN_HOST}>" CACHE STRING "The Debian package's maintainer")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tilvesen)
set(CPACK_PACKAGE_VENDOR Tessaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "The Tilvesen service in a window of its own")
set(CPACK_PACKAGE_DESCRIPTION "Shows the Tilvesen website in a desktop window, with loading and status screens in\nTurkish, English and Arabic, sign-in through the default browser and update prompts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TILVESEN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${TILVESEN_MAIN_HOST}/")
# The libraries' packages (GTK 3, WebKitGTK 4.1 and the rest) come from dpkg-shlibdeps; what is
# loaded at run time is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, hicolor-icon-theme, hunspell-tr, hunspell-en-us, hunspell-ar")
include(CPack)
