# `cpack -G DEB`: a Debian package of what `cmake --install` puts in place, its library
# dependencies worked out by dpkg-shlibdeps from the executable.
set(CPACK_PACKAGE_NAME vendrisk)
set(CPACK_PACKAGE_VENDOR "Vendrisk")
set(CPACK_PACKAGE_CONTACT "Vendrisk developers <vendrisk@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "finds the links on a web page and downloads the ones you pick")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Vendrisk fetches a web page and lists the links on it, sorted and without duplicates, kept\n"
    "to those that contain one of the given keywords. The links picked from the list are\n"
    "downloaded into a folder with live progress, copied to the clipboard or removed.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Older libcurl refuses the pre-request callback that arms the stall timeout.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.80.0)")
include(CPack)
