# Installs the programs and the default define.ecf; debian/ splits the installed tree into the
# packages nelumo (the window) and nelumo-cli (the command line and the watcher), and
# scripts/package builds them. The desktop's files are installed by data/, the man pages by
# docs/, the completions by tools/completions, the watcher's files by data/monitoring.
include(GNUInstallDirs)

install(TARGETS nelumo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The command line and the watcher, on the same core.
install(TARGETS nelumo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The default define.ecf, as the build makes it from cfg/define.txt. An installed program
# copies it into each operator's own cfg folder at first start (src/settings/CfgFolder.h),
# which finds it in share/nelumo beside bin; the watcher's service reads it there.
install(FILES ${NELUMO_CFG_DIR}/define.ecf DESTINATION ${CMAKE_INSTALL_DATADIR}/nelumo)
