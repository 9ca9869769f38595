# The Debian package (make package): CPack's DEB generator packs what the install rules lay
# out, so that the package and make install can never list different files. Its name,
# version and synopsis are the project's; the file is named as Debian names it
# (lumikett_1.0.0_amd64.deb).
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Stripped as Debian strips, which CPACK_STRIP_FILES alone does not do.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripPackage.cmake)
set(CPACK_LUMIKETT_STRIP ${CMAKE_STRIP})
# Where CPack lists the file it made, for the package's tests and make package-check.
set(LUMIKETT_PACKAGE_LIST ${PROJECT_BINARY_DIR}/package-files.txt)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/ListPackage.cmake)
set(CPACK_LUMIKETT_PACKAGE_LIST ${LUMIKETT_PACKAGE_LIST})

# The project owns no domain, so the address sits in the one that can never be registered
# (as the desktop id does); a distributor sets a real one.
set(LUMIKETT_MAINTAINER "The Lumikett developers <lumikett@lumikett.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LUMIKETT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)

# The libraries come from dpkg-shlibdeps; what no library link shows is named here: a font
# with the Chinese glyphs of the interface, and Qt's Chinese texts for its own dialogs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk, qt6-translations-l10n")
# Qt's Wayland plugin: without it the program still runs on a Wayland desktop, through
# Xwayland, so it is recommended rather than required.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

# The long description, below the synopsis.
set(CPACK_PACKAGE_DESCRIPTION
"Lumikett shows one BMP, JPEG or GIF picture in a scrollable window. It reads
GIF files with a reader and LZW decoder of its own, and saves what it shows
as a GIF87a file with its own LZW encoder, reporting the seconds each took.
A save is written whole or not at all.

On the command line, lumikett decode turns a GIF into an 8-bit BMP and
lumikett encode turns a picture into a GIF. The interface is in Simplified
Chinese.")

include(CPack)
