# The Debian package, made by `cpack -G DEB` (or the `package` workflow
# preset) from a build: usr/bin/struvu, its manual page compressed, the
# README, the copyright and the changelog under usr/share/doc/struvu.
set(CPACK_PACKAGE_NAME struvu)
set(CPACK_PACKAGE_VENDOR "The STRUVU developers")
set(CPACK_PACKAGE_CONTACT "The STRUVU developers <struvu@example.org>" CACHE STRING
    "The package's maintainer, as Name <address>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "show the structure of dBASE tables (dBASE III to 7, FoxPro, Clipper)")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # struvu_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The synopsis is the summary above; this is the extended description.
set(CPACK_PACKAGE_DESCRIPTION "struvu shows the structure of a .DBF table file (dBASE III to 7,
FoxBASE, FoxPro 2, Visual FoxPro, Clipper, SIx, the .dbf of a shapefile)
on a framed, coloured 80 x 25 text screen: the table's path and dialect,
its field count, record count, record length and date of the last
update, then every field's name, type, length and decimals, sixteen
fields to a column, with a key prompt between pages. It checks the
header against the file and says where a table is not whole, in its exit
status too. With its output piped it writes each screen as lines of
text, and with --json each table's structure as JSON Lines, so scripts
can read it.")

# Debian's own files go into the package's copy of the install only: the
# manual page compressed, the copyright and the changelog.
set(STRUVU_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/DebianFiles.cmake.in
               ${CMAKE_BINARY_DIR}/packaging/DebianFiles.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/packaging/DebianFiles.cmake)

include(CPack)
