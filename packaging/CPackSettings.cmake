# The Debian package of both programs: `cpack -G DEB` in the build folder.
# Included at the end of the top-level CMakeLists.txt, after every install
# rule, because CPack packs what those rules install.

set(CPACK_PACKAGE_NAME brimvale-sprite-editor)
set(CPACK_PACKAGE_CONTACT "${BRIMVALE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the 16x16 sprites inside a Game Boy ROM image")
# CPack turns each line into a line of the package's long description.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Brimvale Sprite Editor opens a Game Boy or Game Boy Color ROM image, shows"
  "one of 68 catalogued character sprites one frame at a time, enlarged eight"
  "times, lets you paint it with four display colours and writes the frame"
  "back into the ROM in place, changing exactly its 64 bytes."
  ""
  "The catalogue is one fixed layout: 68 sprites of six frames from byte"
  "offset 0x0C0000, in a file of at least 817,152 bytes. Other ROMs are"
  "neither detected nor refused; their bytes at those places are read and"
  "written as sprites."
  ""
  "The package also holds brimvale-sprite, a command-line tool for scripts,"
  "version control and paint programs. Its commands list the catalogue"
  "(list), export and import sprites as PNG images one at a time (export,"
  "import) or a folder at a time (export-all, import-all), write each save of"
  "such a folder into the ROM while it is painted (watch), show and save the"
  "game's palettes (palette), draw the catalogue as one sheet (sheet) and a"
  "sprite as an animated GIF or PNG (preview), show and fix the header"
  "checksums (info, fix-checksum), compare two ROMs and make IPS or BPS"
  "patches of their difference (diff), apply either kind (apply) and describe"
  "one (patch-info). brimvale-make-demo-rom writes a demo ROM to try both on."
)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps finds the libraries the programs link (Qt, the C++ runtime);
# the window font is no library, so it is named by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
