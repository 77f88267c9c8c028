# The package's version: the program's version, then the number of commits
# and the commit ("1.26+245.g1a2b3c4d"), so a package of a later commit is
# newer to apt and replaces the installed one. Read from git when cpack
# runs, not when the tree is configured, so it is that of the tree as it is
# now. A tree without its history (an unpacked archive) gets the program's
# version alone, which apt takes for no newer than an installed package of
# it.
function(qxr_paketversion ausgabe quellen programmversion)
  execute_process(COMMAND git -C "${quellen}" rev-list --count HEAD
                  OUTPUT_VARIABLE anzahl OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status_anzahl ERROR_QUIET)
  execute_process(COMMAND git -C "${quellen}" rev-parse --short=8 HEAD
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status_commit ERROR_QUIET)
  if(status_anzahl EQUAL 0 AND status_commit EQUAL 0 AND anzahl MATCHES "^[0-9]+$")
    set(${ausgabe} "${programmversion}+${anzahl}.g${commit}" PARENT_SCOPE)
  else()
    message(WARNING "Kein git-Verlauf in ${quellen}: Paketversion ${programmversion} ohne Commit-Zaehler")
    set(${ausgabe} "${programmversion}" PARENT_SCOPE)
  endif()
endfunction()

# Debian wants a changelog beside the copyright: one entry for the version
# being packaged, dated with its commit (so the package comes out the same
# every time), gzipped without name and time.
function(qxr_changelog_schreiben ziel quellen programmversion maintainer)
  qxr_paketversion(version "${quellen}" "${programmversion}")
  execute_process(COMMAND git -C "${quellen}" log -1 --format=%aD
                  OUTPUT_VARIABLE datum OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 OR datum STREQUAL "")
    string(TIMESTAMP datum "%a, %d %b %Y %H:%M:%S +0000" UTC)
  endif()
  get_filename_component(ordner "${ziel}" DIRECTORY)
  file(MAKE_DIRECTORY "${ordner}")
  string(REGEX REPLACE "\\.gz$" "" text "${ziel}")
  file(WRITE "${text}"
       "qxr-terminal (${version}) unstable; urgency=medium\n\n"
       "  * Built from the qxr-Terminal tree at version ${version}.\n\n"
       " -- ${maintainer}  ${datum}\n")
  execute_process(COMMAND gzip -n -9 -f "${text}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${text} fehlgeschlagen")
  endif()
endfunction()

if(DEFINED CPACK_QXR_QUELLEN)
  qxr_paketversion(CPACK_PACKAGE_VERSION "${CPACK_QXR_QUELLEN}" "${CPACK_QXR_PROGRAMMVERSION}")
  set(CPACK_DEBIAN_PACKAGE_VERSION "${CPACK_PACKAGE_VERSION}")
endif()
