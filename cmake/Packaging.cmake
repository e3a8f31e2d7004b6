# What is installed beside the two programs, and the packages made of it: a Debian package through
# CPack on Linux (`cpack` in a build configured with -DCMAKE_INSTALL_PREFIX=/usr), and on Windows
# the NSIS installer script (tools/build-windows.sh).
include(GNUInstallDirs)
set(m47_packaging ${PROJECT_SOURCE_DIR}/packaging)

if(WIN32)
    # The installer script, with this build's version and icon; tools/build-windows.sh gathers the
    # program folder and runs makensis on it.
    configure_file(${m47_packaging}/windows/m47format.nsi.in ${PROJECT_BINARY_DIR}/m47format.nsi @ONLY)
    return()
endif()

if(APPLE)
    return()
endif()

# m47conv's manual page, compressed as Debian keeps manual pages.
configure_file(${m47_packaging}/m47conv.1.in ${PROJECT_BINARY_DIR}/man/m47conv.1 @ONLY)
find_program(M47_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/m47conv.1.gz
    COMMAND ${M47_GZIP} -9nkf m47conv.1
    DEPENDS ${PROJECT_BINARY_DIR}/man/m47conv.1
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/man)
add_custom_target(m47conv_manpage ALL DEPENDS ${PROJECT_BINARY_DIR}/man/m47conv.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/man/m47conv.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/m47format RENAME copyright)

if(M47_BUILD_GUI)
    # The desktop entry, its icon and the five input kinds it opens on a double-click.
    install(FILES ${m47_packaging}/m47format.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${m47_packaging}/m47format-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
            RENAME m47format.xml)
    install(FILES ${m47_packaging}/icons/m47format.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    foreach(size 16 32 48 64 128 256)
        install(FILES ${m47_packaging}/icons/m47format-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME m47format.png)
    endforeach()
endif()

set(M47_PACKAGE_MAINTAINER "The M47Format developers <m47format@users.noreply.github.com>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME m47format)
set(CPACK_PACKAGE_VENDOR "Tavo Yazılım")
set(CPACK_PACKAGE_CONTACT ${M47_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "total station data file converter (Turkish user interface)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Converts the data files of a surveying total station: instrument raw files
(.M47), Leica GSI files (.GSI) and coordinate lists (.NCN, .XYZ, .NKT) to angle
lists, coordinate lists and instrument job files. m47format is the desktop
program (Turkish user interface); m47conv does the same conversions from the
command line.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's Turkish texts for its own buttons and dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
