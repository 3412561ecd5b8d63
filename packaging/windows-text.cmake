# Writes a text file for Windows: a man page rendered as plain text, or a
# file of the source tree as it is, with CR LF line ends either way.
#   cmake -DIN=FILE -DOUT=FILE [-DGROFF=PATH] -P windows-text.cmake
# With GROFF, IN is a man page rendered with groff -man -Tutf8 and no
# overstriking or escape sequences; the text is UTF-8.
if(GROFF)
  execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou ${IN}
                  OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR errors)
    message(FATAL_ERROR "groff -man ${IN}: ${rc}\n${errors}")
  endif()
else()
  file(READ ${IN} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
