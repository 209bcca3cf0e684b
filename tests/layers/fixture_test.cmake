# The layer check on a small tree with one include of each kind it must refuse (an
# include that a mere chain of rooms would pass among them), beside includes it must
# let through, a declared neighbour that is never used, and rooms whose README.md is
# missing or names other neighbours than the build; and on rooms built on one
# another in a circle.
#
#   cmake -P fixture_test.cmake
cmake_policy(VERSION 3.25)
set(check ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)

set(expected
  "src/batch/fees.cpp: includes selection/tag.h: selection/ is not a neighbour of batch/"
  "src/console/terminal.cpp: includes console/tty/writer.h: a header of console/tty/, outside it"
  "src/console/upward.cpp: includes db/records.h: db/ is not a neighbour of console/"
  "src/console/win/output.cpp: includes console/tty/writer.h: a header of console/tty/, outside it"
  "src/db/export.cpp: includes shell/menu.h: shell/ is not a neighbour of db/"
  "src/db/export.cpp: includes missing.h: names no header of src/"
  "src/db/tidy.cpp: includes system/unix/io.h: a header of system/unix/, outside it"
  "src/selection/browse.cpp: includes console/screen.h: console/ is not a neighbour of selection/"
  "src/shell/menu.h: includes ../tools/help_text.h: ../ is not a room of src/"
  "src/shell/menu.h: includes tools/help_text.h: tools/ is not a room of src/"
  "src/stray/loose.cpp: is in no room of src/"
  "src/system/files.cpp: includes system/unix/io.h: a header of system/unix/, outside it"
  "src/batch/: is built on console/ but includes none of its headers"
  "src/selection/README.md: says \"Built on: console, db.\" where the build says \"Built on: db.\""
  "src/shell/: has no README.md that says what it holds")

execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_CURRENT_LIST_DIR}/fixture/src
                  "-DLAYERS=console:;system:;db:console,system;selection:db;batch:db,console;shell:selection,batch,console"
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
