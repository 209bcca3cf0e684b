# The Windows ZIP (cpack -G ZIP in the cross build): the programs at its top, with a
# README for Windows users, the help text and the licence beside them.
set(kestrel_programs kestrel kestrel-sample kestrel-restore kestrel-export kestrel-check)
foreach(program IN LISTS kestrel_programs)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION .)
  endif()
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/docs/README.windows.txt DESTINATION . RENAME README.TXT)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.TXT)
if(DEFINED kestrel_help_text)
  install(FILES ${kestrel_help_text} DESTINATION .)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kestrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
