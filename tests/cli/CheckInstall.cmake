# cmake -D BUILD_DIR=... -D PREFIX=... -D BINDIR=... -D README=... -P CheckInstall.cmake
#
# Installs the build into PREFIX, checks that the programs arrive there and
# run, then removes the install again with the README's own uninstall
# commands (without sudo, and with the README's build folder taken to be
# BUILD_DIR): once into a prefix that is not there, installed twice and once
# more into DESTDIR, after which nothing is left, and once into a prefix
# that already has some of the folders, which are kept, and a file of
# another program, which is kept.

function(check_install)
  execute_process(
    COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
  endif()
  set(install_output "${output}" PARENT_SCOPE)
endfunction()

# The README's uninstall lines, the ones that read the install's lists.
file(STRINGS ${README} uninstall_lines REGEX "^xargs .* < build-release/uninstall_[a-z]+\\.txt$")
list(LENGTH uninstall_lines count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "the README shows ${count} uninstall lines, not one for the files and one for the folders")
endif()
function(uninstall)
  foreach(line IN LISTS uninstall_lines)
    string(REPLACE "sudo " "" line "${line}")
    # The build folder goes to the shell as $0, so that any name is taken whole.
    string(REPLACE "< build-release/" "< \"$0\"/" line "${line}")
    execute_process(COMMAND sh -c "${line}" "${BUILD_DIR}" RESULT_VARIABLE result ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${line} failed:\n${output}")
    endif()
  endforeach()
endfunction()

# Every path below PREFIX, itself included, with a trailing slash for a folder.
function(tree result)
  set(paths)
  if(IS_DIRECTORY ${PREFIX})
    file(GLOB_RECURSE paths LIST_DIRECTORIES true RELATIVE ${PREFIX} ${PREFIX}/*)
    list(TRANSFORM paths PREPEND "/")
    list(APPEND paths "")
    set(folders)
    foreach(path IN LISTS paths)
      if(IS_DIRECTORY ${PREFIX}${path})
        list(APPEND folders "${path}/")
      else()
        list(APPEND folders "${path}")
      endif()
    endforeach()
    set(paths ${folders})
    list(SORT paths)
  endif()
  set(${result} "${paths}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${PREFIX} ${PREFIX}-staged)
check_install()
check_install()
# A staged install, as cpack makes, changes nothing of what the uninstall removes.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${PREFIX}-staged ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
  RESULT_VARIABLE result
  OUTPUT_QUIET)
file(REMOVE_RECURSE ${PREFIX}-staged)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install into DESTDIR failed")
endif()
foreach(program brimvale-sprite-editor brimvale-sprite)
  set(installed ${PREFIX}/${BINDIR}/${program})
  if(NOT EXISTS ${installed} OR IS_DIRECTORY ${installed})
    message(FATAL_ERROR "${program} was not installed to ${installed}:\n${install_output}")
  endif()
endforeach()

execute_process(
  COMMAND ${PREFIX}/${BINDIR}/brimvale-sprite list
  RESULT_VARIABLE result
  OUTPUT_VARIABLE listed)
if(NOT result EQUAL 0 OR NOT listed MATCHES "^0\t0x0C0000\t0-Hero Walking\n")
  message(FATAL_ERROR "the installed brimvale-sprite does not run: status ${result}, output:\n${listed}")
endif()

uninstall()
if(EXISTS ${PREFIX})
  tree(left)
  message(FATAL_ERROR "the uninstall left ${PREFIX} with:\n${left}")
endif()

# Folders that were there before, one of them holding another program.
file(MAKE_DIRECTORY ${PREFIX}/${BINDIR} ${PREFIX}/share/man/man1 ${PREFIX}/share/applications)
file(WRITE ${PREFIX}/${BINDIR}/other-program "")
tree(before)
check_install()
tree(installed)
if(installed STREQUAL before)
  message(FATAL_ERROR "the second install put nothing into ${PREFIX}")
endif()
uninstall()
tree(after)
if(NOT after STREQUAL before)
  string(REPLACE ";" "\n" before "${before}")
  string(REPLACE ";" "\n" after "${after}")
  message(FATAL_ERROR "the uninstall left\n${after}\nwhere the install found\n${before}")
endif()
file(REMOVE_RECURSE ${PREFIX})
