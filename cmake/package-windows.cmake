# The Windows ZIP (cpack -G ZIP in the cross build): one folder holding the programs, with a
# README for Windows users, the help text, the licence and kestrel-check's manual page beside
# them. The texts have CR LF line ends, as every Windows editor shows them.
set(kestrel_programs kestrel kestrel-sample kestrel-restore kestrel-export kestrel-import kestrel-rename kestrel-check kestrel-season)
foreach(program IN LISTS kestrel_programs)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION .)
  endif()
endforeach()

# The folder the ZIP unpacks into, which README.TXT names.
set(kestrel_zip_folder kestrel-${PROJECT_VERSION}-windows-x64)
set(kestrel_zip_texts ${PROJECT_BINARY_DIR}/zip)
configure_file(${PROJECT_SOURCE_DIR}/docs/README.windows.txt ${kestrel_zip_texts}/README.TXT
               @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${kestrel_zip_texts}/LICENSE.TXT @ONLY NEWLINE_STYLE CRLF)

# kestrel-check --help names its manual page for the form of --json: here it is plain text.
find_program(KESTREL_GROFF groff REQUIRED)
set(kestrel_check_page ${kestrel_zip_texts}/kestrel-check.txt)
add_custom_command(OUTPUT ${kestrel_check_page}
  COMMAND ${CMAKE_COMMAND} -DGROFF=${KESTREL_GROFF} -DPAGE=${PROJECT_SOURCE_DIR}/docs/man/kestrel-check.1
          -DOUT=${kestrel_check_page} -P ${PROJECT_SOURCE_DIR}/cmake/manual-text.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/kestrel-check.1 ${PROJECT_SOURCE_DIR}/cmake/manual-text.cmake
  VERBATIM)
add_custom_target(zip_manual_text ALL DEPENDS ${kestrel_check_page})

install(FILES ${kestrel_zip_texts}/README.TXT ${kestrel_zip_texts}/LICENSE.TXT ${kestrel_check_page}
        DESTINATION .)
if(DEFINED kestrel_help_text)
  install(FILES ${kestrel_help_text} DESTINATION .)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kestrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x64)
set(CPACK_PACKAGE_FILE_NAME ${kestrel_zip_folder})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
