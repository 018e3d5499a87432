# Installs the program with its default settings file, and packs the installed tree into a
# Debian package (scripts/package). The desktop's files are installed by data/.
include(GNUInstallDirs)

install(TARGETS nelumo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The command line and the watcher, on the same core.
install(TARGETS nelumo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The default define.ecf, as the build makes it from cfg/define.txt. An installed program
# copies it into each operator's own cfg folder at first start (src/settings/CfgFolder.h),
# which finds it in share/nelumo beside bin.
install(FILES ${NELUMO_CFG_DIR}/define.ecf DESTINATION ${CMAKE_INSTALL_DATADIR}/nelumo)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/nelumo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nelumo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Nelumo developers")
set(CPACK_PACKAGE_CONTACT "Nelumo developers <nelumo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configure and monitor web-managed Ethernet switches")
set(CPACK_PACKAGE_DESCRIPTION
    "Nelumo discovers the small web-managed Ethernet switches on the LAN segment, keeps up\n\
to 256 of them in a Monitor List that is polled and watched for traps, changes their\n\
settings and password, upgrades their firmware over TFTP and opens their web pages.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# nelumo_<version>_<architecture>.deb
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the binary links come from dpkg-shlibdeps; these are what it loads or
# starts by name: Qt's X11 platform plugin, the fonts with Arial's metrics that the
# windows are laid out in, and the desktop's opener for the browser and the log.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")
include(CPack)
