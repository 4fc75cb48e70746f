# Install rules and the Debian package.
#   cmake --install build --prefix /usr      the programs, menu entry, icons, metainfo, man pages
#   cpack --config build/CPackConfig.cmake   vorkalo_<version>_<arch>.deb (scripts/package)
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(vorkalo_programs)
foreach(program vorkalo vorkalo-list vorkalo-picture vorkalo-publish)
  if(TARGET ${program})
    list(APPEND vorkalo_programs ${program})
  endif()
endforeach()
install(TARGETS ${vorkalo_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The web engine plugin, where the program looks for it (relative to its own folder).
if(TARGET vorkalo_browser)
  install(TARGETS vorkalo_browser LIBRARY DESTINATION ${VORKALO_ENGINE_LIBDIR}
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()

# Man pages go in compressed, as Debian wants them.
set(man_pages)
foreach(program ${vorkalo_programs})
  set(page ${PROJECT_SOURCE_DIR}/data/man/${program}.1)
  if(NOT EXISTS ${page})
    message(FATAL_ERROR "${program} has no man page (data/man/${program}.1)")
  endif()
  # The page names the version as @PROJECT_VERSION@.
  configure_file(${page} ${CMAKE_BINARY_DIR}/man/${program}.1 @ONLY)
  set(out ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/man/${program}.1 > ${out}
    DEPENDS ${CMAKE_BINARY_DIR}/man/${program}.1 VERBATIM)
  list(APPEND man_pages ${out})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(TARGET vorkalo)
  install(FILES data/desktop/fi.vorkalo.Vorkalo.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES data/desktop/fi.vorkalo.Vorkalo.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES data/icons/vorkalo.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES data/icons/hicolor/${size}x${size}/vorkalo.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()

# Debian's documentation files: the copyright and the changelog of a native package.
set(changelog_gz ${CMAKE_BINARY_DIR}/debian/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/debian
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/data/debian/changelog > ${changelog_gz}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/debian/changelog VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${changelog_gz})
install(FILES data/debian/copyright ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vorkalo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorkalo)
set(CPACK_PACKAGE_VENDOR "Vorkalo")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vorkalo developers <kehitys@vorkalo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "listing tool for sellers on the Tuvora auction marketplace")
# CPack puts the summary in front as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vorkalo is a desktop program for people who sell on the Tuvora auction\n\
marketplace. Listings are written in an editor, collected in a queue and\n\
published in one run with pictures and staggered closing times. Closed\n\
listings can be relisted, open listings changed, and sales followed up with\n\
buyer contacts, messages, address labels and feedback.\n\
.\n\
The user interface is in Finnish. The package also holds vorkalo-list and\n\
vorkalo-picture for work on list files and pictures from the command line.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link are found by dpkg-shlibdeps; what they only load at run
# time is named here: the keyring and scanner libraries (opened on first use), Qt's
# window-system plugins, Qt's Finnish texts, the picture text font and the description
# editor's page; and the web engine's exact version for the plugin.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsecret-1-0, libsane1, qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation, ckeditor")
if(VORKALO_WEBENGINE_VERSION)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-webengine-abi (= ${VORKALO_WEBENGINE_VERSION})")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | keepassxc, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
