# Runs at install time, when the prefix is known (a package's prefix may differ from the build's):
# the desktop entry and the D-Bus service name the program by its installed path.
set(TILVESEN_INSTALLED_PROGRAM "${CMAKE_INSTALL_PREFIX}/${TILVESEN_BINDIR}/tilvesen")
foreach(entry "desktop;applications" "metainfo.xml;metainfo" "service;dbus-1/services")
  list(GET entry 0 suffix)
  list(GET entry 1 folder)
  set(name ${TILVESEN_APP_ID}.${suffix})
  configure_file(${TILVESEN_TEMPLATES}/${name}.in ${TILVESEN_STAGING}/${name} @ONLY)
  file(INSTALL ${TILVESEN_STAGING}/${name} DESTINATION "${CMAKE_INSTALL_PREFIX}/${TILVESEN_DATADIR}/${folder}")
endforeach()
