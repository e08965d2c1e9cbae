# The Debian package made by `cpack -G DEB` (see scripts/package.sh): what `cmake --install` puts
# under /usr, its dependencies found by dpkg-shlibdeps from the libraries the programs link.
set(CPACK_PACKAGE_NAME quillon)
# The Debian revision of this version's package; data/ writes it into changelog.Debian.gz too.
set(QUILLON_DEBIAN_RELEASE 1)
set(QUILLON_DEBIAN_VERSION ${PROJECT_VERSION}-${QUILLON_DEBIAN_RELEASE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quillon developers")
# Whoever publishes the package puts their own name and address here.
set(QUILLON_PACKAGE_MAINTAINER "The Quillon developers <quillon@users.noreply.quillon.example.org>"
  CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${QUILLON_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hex editor for files of any size")
set(CPACK_PACKAGE_DESCRIPTION
  "Quillon shows a file as rows of bytes: an address column, a column of values
(hexadecimal bytes or words, integers, floating-point numbers) and a column of
characters in a chosen code page, and edits it in place without changing its
size. Files of many gigabytes open at once. The package also holds
quillon-dump, which prints a file as the editor's rows.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# A Debian revision makes the package non-native: its changelog is changelog.Debian.gz (data/).
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUILLON_DEBIAN_RELEASE})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The digests' libcrypto is loaded when first used, so the library scan cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libssl3 | libssl3t64")
# The rows want a fixed-pitch font and the menus, in Chinese, a CJK one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, fonts-wqy-zenhei | fonts-noto-cjk")

include(CPack)
