# cmake -D GROFF=... -D PAGE=x.1 -D TEXT=x.txt -P RenderManual.cmake
# A manual page as plain UTF-8 text with Windows' line ends: no overstrike
# for bold or underline, no hyphenation, 78 columns.
execute_process(
  COMMAND ${GROFF} -man -Tutf8 -rHY=0 -P-cbou ${PAGE}
  OUTPUT_VARIABLE text
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "groff could not render ${PAGE} (status ${status})")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
