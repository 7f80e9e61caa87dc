# Installation into a prefix (cmake --install) and the Debian package (cpack -G DEB).
include(GNUInstallDirs)

set(PELMORA_APP_ID org.pelmora.Pelmora)
set(PELMORA_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

# The application icon, compiled into the program for its windows.
target_sources(pelmora PRIVATE ${PELMORA_PACKAGING_DIR}/appicon.qrc)

install(TARGETS pelmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The live preview module, where the installed program looks for it (src/editing says where).
if(TARGET pelmora_preview)
  install(TARGETS pelmora_preview LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/pelmora)
endif()
install(FILES ${PELMORA_PACKAGING_DIR}/${PELMORA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PELMORA_PACKAGING_DIR}/${PELMORA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PELMORA_PACKAGING_DIR}/icons/pelmora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${PELMORA_APP_ID}.svg)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${PELMORA_PACKAGING_DIR}/icons/pelmora-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${PELMORA_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pelmora)

set(CPACK_PACKAGE_NAME pelmora)
set(CPACK_PACKAGE_VENDOR "Pelmora developers")
set(CPACK_PACKAGE_CONTACT "Pelmora developers <maintainers@pelmora.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Small, fast HTML editor with FTP publishing")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION "Many pages in one window, ready-made HTML from menus, image tags with real
sizes, a web-safe colour chart, Find/Replace, preview in the browser,
printing, spell check, templates, recent files and an FTP site list with a
remote browser for publishing.")
# Shared-library dependencies come from dpkg-shlibdeps; the rest are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "hunspell-en-us | hunspell-dictionary, xdg-utils, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "x-www-browser")
set(CPACK_GENERATOR DEB)
include(CPack)
