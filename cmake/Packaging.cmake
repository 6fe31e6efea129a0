# The manual page and the Debian package (cpack -G DEB).
install(FILES ${PROJECT_SOURCE_DIR}/doc/dockward.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME dockward)
set(CPACK_PACKAGE_VENDOR "The DOCKWARD developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "port record editor for the Corvanox trading game")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "DOCKWARD edits one port record of the Corvanox data file cxdata.dat in place:\n"
       "the port's name, class, last ship, last robber, stock, production and maximum\n"
       "price changes, each checked and written back field by field.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "DOCKWARD developers <dockward@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
