# The copyright holder and the permission text, read from LICENSE so that --version and
# the package's copyright file say what LICENSE says.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE has no \"Copyright (c) YEAR HOLDER\" line before its text")
endif()
set(KESTREL_COPYRIGHT "${CMAKE_MATCH_1}")
# The text as the machine-readable copyright format holds it: each line indented by
# one blank, an empty line as " .".
string(STRIP "${CMAKE_MATCH_2}" text)
string(REPLACE "\n\n" "\n.\n" text "${text}")
string(REPLACE "\n" "\n " text "${text}")
set(KESTREL_LICENCE_TEXT " ${text}")
