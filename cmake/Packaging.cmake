# `cpack` in the build folder makes a Debian package of what `cmake --install`
# puts in place. Its Depends come from the libraries the programs link
# (dpkg-shlibdeps) and the Japanese fonts the window is laid out in.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rowsmith)
set(CPACK_PACKAGE_VENDOR "Rowsmith developers")
set(CPACK_PACKAGE_CONTACT "Rowsmith developers <rowsmith@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rewrite the lines of Shift-JIS text files in bulk")
set(CPACK_PACKAGE_DESCRIPTION
    "Rowsmith rewrites the lines of a text file in bulk: the letter case of
half-width Latin letters, a serial number at the head of each line, and fixed
strings at the head, after the number and at the end, over the whole file or
the selected lines, with undo and a comparison pane. Files are Shift-JIS
(CP932) and are handled byte for byte.

The batch command rowsmith-cli does the same conversion for many or very
large files.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho")
# The Japanese captions of the standard buttons and file dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# The licence, where Debian keeps a package's copyright notice.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/rowsmith
        RENAME copyright)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
include(CPack)
