# The Debian package (scripts/package): build/tarel-dorivur_<version>_amd64.deb. Its version is the
# project's, the one the program reports in its about box and to the update check.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarel-dorivur)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tarel Sistemas de Identificación")
set(CPACK_PACKAGE_CONTACT "Tarel Sistemas de Identificación <soporte@tarel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "barcode label designer for label printers")
# CPack puts the summary first and indents each of these lines by one space.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "TAREL Dorivur designs labels with text, barcodes of 39 symbologies, images
and shapes, bound to variables, counters, formulas and data sources (CSV,
Excel, SQLite, MySQL/MariaDB, ODBC, SQL Server, Access, IBM i), and prints
them in the printer's own language (ZPL II, TSPL, CPCL, EPL2, SBPL, EZPL, DPL
or ESC/POS) through a CUPS raw queue, raw TCP or a serial port. It also
imports ZPL, TSPL and EPL2 code into editable labels.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${TAREL_MAKER_SITE}")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Libraries the program links come from dpkg-shlibdeps; what it loads by name is listed here: the
# Qt platform and SQL plugins, and the ODBC library and drivers behind the ODBC, SQL Server and
# Access sources. pkexec starts the installer of an update. The CJK font draws Chinese, Japanese
# and Korean text on screen and in graphics, which DejaVu doesn't cover.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite, libqt6sql6-mysql, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "pkexec, libodbc2, libqt6sql6-odbc, tdsodbc, odbc-mdbtools, qt6-image-formats-plugins, fonts-dejavu-core, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups")
include(CPack)
