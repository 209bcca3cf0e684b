# Where the programs, their manual pages, their bash completion and the documents go
# when installed, and the Debian package made of them (cpack -G DEB).
include(GNUInstallDirs)

# The programs; each with the manual page of the same name.
set(kestrel_programs kestrel kestrel-sample kestrel-restore kestrel-export kestrel-import kestrel-rename kestrel-check kestrel-season)
set(kestrel_pages)
foreach(program IN LISTS kestrel_programs)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    list(APPEND kestrel_pages ${program})
  endif()
endforeach()

# Manual pages are installed compressed at maximum (without a time stamp, so that the
# package is the same on every build).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(kestrel_page_files)
foreach(page IN LISTS kestrel_pages)
  set(source ${PROJECT_SOURCE_DIR}/docs/man/${page}.1)
  set(compressed ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${GZIP_PROGRAM} -9nc ${source} > ${compressed}
    DEPENDS ${source} VERBATIM)
  list(APPEND kestrel_page_files ${compressed})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${kestrel_page_files})
install(FILES ${kestrel_page_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Bash completion of each program's options, where bash-completion looks for a
# program's own file: one file serves them all.
foreach(program IN LISTS kestrel_pages)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/completion/kestrel.bash
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
endforeach()

# The help text, which the program finds from its own folder (bin/../share/kestrel/)
# when the folder it starts in has no KESTREL.DAT of its own.
if(DEFINED kestrel_help_text)
  install(FILES ${kestrel_help_text} DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrel)
endif()

# The documents: the user's README and the hand-over format compressed as Debian's
# policy asks of documents, the copyright file as it is (cmake/licence.cmake).
configure_file(${PROJECT_SOURCE_DIR}/docs/debian/copyright.in ${PROJECT_BINARY_DIR}/doc/copyright @ONLY)

set(kestrel_doc_files)
foreach(document README.installed:README handover.md:handover.md)
  string(REPLACE ":" ";" document "${document}")
  list(GET document 0 source)
  list(GET document 1 installed)
  set(compressed ${PROJECT_BINARY_DIR}/doc/${installed}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${GZIP_PROGRAM} -9nc ${PROJECT_SOURCE_DIR}/docs/${source} > ${compressed}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/${source} VERBATIM)
  list(APPEND kestrel_doc_files ${compressed})
endforeach()
add_custom_target(documents ALL DEPENDS ${kestrel_doc_files})
install(FILES ${kestrel_doc_files} ${PROJECT_BINARY_DIR}/doc/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
