# Installation (GNU layout) and the Debian package.
#   cmake --install build --prefix /usr          installs the programs, desktop entry, icon,
#                                                 metainfo, man pages, completion and documents
#   (cd build && cpack -G DEB)                    builds skorna_<version>_<arch>.deb

include(GNUInstallDirs)

set(SKORNA_APP_ID org.skorna.Skorna)
set(SKORNA_PROJECT_URL "https://skorna.example.org" CACHE STRING
    "Where the project is published: the metainfo's homepage, and its screenshots under docs/")
set(SKORNA_MAINTAINER "Skorna developers <skorna@skorna.example.org>" CACHE STRING
    "Maintainer of the Debian package")

install(TARGETS skorna skorna-cli skorna-web RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# skorna-web as a service: the unit (disabled until an administrator enables it) and its options.
install(FILES data/skorna-web.service DESTINATION lib/systemd/system)
# The unit reads its options from /etc/default whatever the prefix, as Debian has them.
install(FILES data/skorna-web.default DESTINATION /etc/default RENAME skorna-web)
# An administrator's changes to the options survive upgrades.
file(WRITE ${PROJECT_BINARY_DIR}/conffiles "/etc/default/skorna-web\n")

install(FILES data/${SKORNA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${SKORNA_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The type of scheme files (*.shm and their header), and its icon.
install(FILES data/${SKORNA_APP_ID}.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES data/application-x-skorna-scheme.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)
configure_file(data/${SKORNA_APP_ID}.metainfo.xml.in ${PROJECT_BINARY_DIR}/${SKORNA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${SKORNA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/skorna-cli.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME skorna-cli)

# Man pages go in compressed, as Debian has them.
set(manPages "")
foreach(page skorna.1 skorna-cli.1 skorna-web.1)
  set(gz ${PROJECT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/docs/man/${page} > ${gz}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page}
    VERBATIM)
  list(APPEND manPages ${gz})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${manPages})
install(FILES ${manPages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The package's name, in lower case as Debian has it. The README there links only to what is
# installed beside it: the pictures and the developer's files of the source are left out.
set(docDir ${CMAKE_INSTALL_DATADIR}/doc/skorna)
set(docReadme ${PROJECT_BINARY_DIR}/doc/README.md)
add_custom_command(OUTPUT ${docReadme}
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/README.md -DOUT=${docReadme} -P ${PROJECT_SOURCE_DIR}/cmake/DocReadme.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/DocReadme.cmake
  VERBATIM)
add_custom_target(doc_readme ALL DEPENDS ${docReadme})
install(FILES ${docReadme} docs/cli-json.md DESTINATION ${docDir})
# A Debian build installs its own copyright file (debian/copyright) instead.
option(SKORNA_INSTALL_LICENSE "Install LICENSE as the documents' copyright file" ON)
if(SKORNA_INSTALL_LICENSE)
  install(FILES LICENSE DESTINATION ${docDir} RENAME copyright)
endif()

set(CPACK_PACKAGE_NAME skorna)
set(CPACK_PACKAGE_VENDOR "Skorna")
set(CPACK_PACKAGE_CONTACT "${SKORNA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer of the electrical schemes of a railway power-supply district")
set(CPACK_PACKAGE_DESCRIPTION
    "Skorna shows the schemes of a railway power-supply district (sectioning, line, external supply and\n"
    "substation schemes) with the recorded states of their devices, prints them on a grid of pages,\n"
    "and reads an installation copied from Windows as it is. skorna-cli dumps, draws, prints and\n"
    "checks schemes and tables from the command line.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SKORNA_PROJECT_URL}")
# The libraries come from what the programs are linked with; the fonts schemes are drawn in do not.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core")
# Qt's own dialogs and buttons speak the system's language only with Qt's translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/conffiles)
include(CPack)
