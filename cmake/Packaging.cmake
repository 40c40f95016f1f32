# The Debian package, made by `cpack -G DEB` in a build folder (scripts/package.sh makes one from
# a release build). It holds what the install rules install, under /usr.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VENDOR "Quillmere developers")
set(CPACK_PACKAGE_CONTACT "Quillmere developers <support@quillmere.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "write contracts for your clients from a questionnaire")
# Debian shows the description as it is broken into lines here.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Quillmere writes an office's contracts. The office keeps its contract types:"
    "ordered questions, each with a few answers, each answer bringing its own block"
    "of contract text. Quillmere reads the client records from the export file of"
    "the office's client software, asks the questions once for all records or for"
    "each record, and lays out, shows, prints and saves every client's contract,"
    "also as PDF files and as OpenDocument text files for editing.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Only the program goes into the package: its symbols stay in the build folder.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian files word processors, the nearest kin of a contract writer, under "editors".
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.quillmere.example/")
# The libraries the executable links (Qt, the C++ runtime) are read from it by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the executable loads only at run time, which dpkg-shlibdeps cannot see: Qt's platform
# plugins (the desktop's, and the offscreen one of the commands without a window), the SQLite
# driver of the store, the fonts whose metrics the contract layout is designed on ("Arial"
# resolves to Liberation Sans), and libpq and libcups, loaded when a server address is read or a
# print queue is asked about.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6sql6-sqlite, fonts-liberation2, libpq5, libcups2")
# The PostgreSQL driver, loaded only for a store on a server: an office with one desk does without.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql")

include(CPack)
