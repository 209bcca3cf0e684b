# A manual page as plain text with CR LF line ends (cmake -P, with GROFF, PAGE and OUT):
# no bold or underline by overstriking, which a text editor shows as stray characters.
execute_process(COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u -P-o ${PAGE}
                OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
