# The Debian package of both programs, made by `./dev package` (cpack in the release build). Its
# dependencies are read by dpkg-shlibdeps from the libraries the programs link; Tesseract is not
# linked but opened when text recognition is first asked for, so it is named by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellumor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Vellumor)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PDF workbench: a window program and the Vellumor-cli command line")
# One string: set() joins several with ";", which would land in the package's description.
set(CPACK_PACKAGE_DESCRIPTION "Vellumor reads, draws, edits, fills, signs, redacts and checks PDF files. \
The package holds the window program Vellumor, the command-line program Vellumor-cli with its manual page \
and bash completion, and the text recognition models.")
# The package format needs a maintainer; the project publishes no address of its own yet.
set(CPACK_PACKAGE_CONTACT "Vellumor developers")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Open and Save As show the desktop's own file chooser, a program run for each dialog: without
# one of these the window program can only say that it has none.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "zenity | kdialog | yad")
# The completion script is read by bash-completion, which is not part of a minimal system.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libtesseract5, bash-completion")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debian asks every package for its copyright notice in this place; it names the works compiled
# into the programs with their licences.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION share/doc/vellumor COMPONENT cli)
include(CPack)
