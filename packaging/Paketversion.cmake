# Read by cpack each time it makes a package (CPACK_PROJECT_CONFIG_FILE), so
# the version is that of the tree as it is now, not as it was configured:
# the program's version, then the number of commits and the commit
# ("1.26+245.g1a2b3c4d"). A package of a later commit is newer to apt and
# replaces the installed one.
execute_process(COMMAND git -C "${CPACK_QXR_QUELLEN}" rev-list --count HEAD
                OUTPUT_VARIABLE qxr_anzahl OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE qxr_status_anzahl ERROR_QUIET)
execute_process(COMMAND git -C "${CPACK_QXR_QUELLEN}" rev-parse --short=8 HEAD
                OUTPUT_VARIABLE qxr_commit OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE qxr_status_commit ERROR_QUIET)
if(qxr_status_anzahl EQUAL 0 AND qxr_status_commit EQUAL 0 AND qxr_anzahl MATCHES "^[0-9]+$")
  set(CPACK_PACKAGE_VERSION "${CPACK_QXR_PROGRAMMVERSION}+${qxr_anzahl}.g${qxr_commit}")
else()
  # A tree without its history (an unpacked archive): the program's version
  # alone, which apt takes for no newer than an installed package of it.
  message(WARNING "Kein git-Verlauf in ${CPACK_QXR_QUELLEN}: Paketversion ${CPACK_QXR_PROGRAMMVERSION} ohne Commit-Zaehler")
  set(CPACK_PACKAGE_VERSION "${CPACK_QXR_PROGRAMMVERSION}")
endif()
set(CPACK_DEBIAN_PACKAGE_VERSION "${CPACK_PACKAGE_VERSION}")
