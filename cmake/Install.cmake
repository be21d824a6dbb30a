# Installation and the Debian package.
#
# The programs, the converter, the kit's modules and the help file go into one
# program folder, lib/velmora, where each finds the others beside itself (the program
# folder is that of the running program file); bin/velmora and bin/velmora-cli are
# links to them. Then the desktop entry, the application icon at the usual sizes
# (rendered from our artwork at the build) and the man pages. Works for any prefix and
# with DESTDIR staging; `cpack -G DEB` makes the package, its dependencies found by
# dpkg-shlibdeps.
include(GNUInstallDirs)

set(VELMORA_PROGRAM_DIR lib/velmora)

install(TARGETS velmora velmora-cli psd2png velmora-svg-draw RUNTIME DESTINATION ${VELMORA_PROGRAM_DIR})
install(TARGETS velmora_metafile velmora_heif_jxl velmora_codecs LIBRARY DESTINATION ${VELMORA_PROGRAM_DIR})
install(FILES ${VELMORA_HELP_FILE} DESTINATION ${VELMORA_PROGRAM_DIR})
foreach(program velmora velmora-cli)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK ../${VELMORA_PROGRAM_DIR}/${program} \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link} -> ../${VELMORA_PROGRAM_DIR}/${program}\")")
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/res/desktop/velmora.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The application icon: PNG files at the usual sizes and the SVG itself.
set(VELMORA_ICON_SIZES 16 22 24 32 48 64 128 256)
set(icon_commands)
set(icon_files)
foreach(size IN LISTS VELMORA_ICON_SIZES)
  set(icon ${PROJECT_BINARY_DIR}/icons/${size}x${size}/velmora.png)
  list(APPEND icon_commands COMMAND ${CMAKE_COMMAND} -E make_directory
       ${PROJECT_BINARY_DIR}/icons/${size}x${size})
  list(APPEND icon_commands COMMAND ${VELMORA_TOOL_ENV} $<TARGET_FILE:svg2png>
       ${PROJECT_SOURCE_DIR}/res/art/velmora.svg ${size} ${icon})
  list(APPEND icon_files ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_command(OUTPUT ${icon_files} ${icon_commands}
                   DEPENDS ${PROJECT_SOURCE_DIR}/res/art/velmora.svg svg2png
                   COMMENT "Rendering the application icon" VERBATIM)
install(FILES ${PROJECT_SOURCE_DIR}/res/art/velmora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The man pages, compressed as Debian wants them.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(man_files)
foreach(page velmora velmora-cli)
  set(man ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${man}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
                     COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/res/man/${page}.1 > ${man}
                     DEPENDS ${PROJECT_SOURCE_DIR}/res/man/${page}.1)
  list(APPEND man_files ${man})
endforeach()
install(FILES ${man_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
add_custom_target(velmora_desktop_files ALL DEPENDS ${icon_files} ${man_files})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Velmora developers")
set(CPACK_PACKAGE_CONTACT "The Velmora developers <velmora@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn images into icons, cursors and icon sets")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmora turns ordinary images into icons: multi-image .ico files, cursors and icon \
sets for the web, Windows, macOS and Linux. It imports images of many formats (PNG, SVG, \
BMP, ICO, GIF, JPEG, JPEG 2000, TIFF, TGA, PCX, MNG, WMF, EMF, PNM, WebP, AVIF, HEIC, \
JPEG XL, Photoshop), edits them (colour depth, transparency, resample, rotate, filters, \
palette) and exports them as one icon or cursor file, an icon set or single files. \
velmora-cli does the same from the command line.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://velmora.example.org")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
