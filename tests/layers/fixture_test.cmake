# The layer check on a small tree with one include of each kind it must refuse, beside
# includes it must let through; and on layers built on one another in a circle.
#
#   cmake -P fixture_test.cmake
cmake_policy(VERSION 3.25)
set(check ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)

set(expected
  "src/batch/fees.cpp: includes selection/tag.h: selection/ is not below batch/"
  "src/console/terminal.cpp: includes console/tty/writer.h: a header of the backend console/tty/, outside it"
  "src/console/upward.cpp: includes db/records.h: db/ is not below console/"
  "src/console/win/output.cpp: includes console/tty/writer.h: a header of the backend console/tty/, outside it"
  "src/db/export.cpp: includes shell/menu.h: shell/ is not below db/"
  "src/db/export.cpp: includes missing.h: names no header of src/"
  "src/shell/menu.h: includes ../tools/help_text.h: ../ is not a layer of src/"
  "src/shell/menu.h: includes tools/help_text.h: tools/ is not a layer of src/"
  "src/stray/loose.cpp: is in no layer of src/")

execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_CURRENT_LIST_DIR}/fixture/src
                  "-DLAYERS=console:;db:console;selection:db;batch:db;shell:selection,batch"
                  -DCHOOSERS=shell/main.cpp -P ${check}
                RESULT_VARIABLE status ERROR_VARIABLE report OUTPUT_QUIET)
if(status EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with wrong includes:\n${report}")
endif()
string(REGEX MATCHALL "src/[^\n]+" found "${report}")
if(NOT found STREQUAL expected)
  string(REPLACE ";" "\n" expected "${expected}")
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "the check should report\n${expected}\nbut reports\n${found}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_CURRENT_LIST_DIR}/fixture/src
                  "-DLAYERS=console:shell;db:console;selection:db;batch:db;shell:selection,batch"
                  -P ${check}
                RESULT_VARIABLE status ERROR_VARIABLE report OUTPUT_QUIET)
if(status EQUAL 0 OR NOT report MATCHES "in a circle")
  message(FATAL_ERROR "the check took layers in a circle:\n${report}")
endif()
