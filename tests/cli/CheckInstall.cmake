# cmake -D BUILD_DIR=... -D PREFIX=... -D BINDIR=... -P CheckInstall.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

foreach(program brimvale-sprite-editor brimvale-sprite)
  set(installed ${PREFIX}/${BINDIR}/${program})
  if(NOT EXISTS ${installed} OR IS_DIRECTORY ${installed})
    message(FATAL_ERROR "${program} was not installed to ${installed}:\n${output}")
  endif()
endforeach()

execute_process(
  COMMAND ${PREFIX}/${BINDIR}/brimvale-sprite list
  RESULT_VARIABLE result
  OUTPUT_VARIABLE listed)
if(NOT result EQUAL 0 OR NOT listed MATCHES "^0\t0x0C0000\t0-Hero Walking\n")
  message(FATAL_ERROR "the installed brimvale-sprite does not run: status ${result}, output:\n${listed}")
endif()
file(REMOVE_RECURSE ${PREFIX})
