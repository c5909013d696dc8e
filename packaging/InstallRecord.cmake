# What an install leaves in the build folder for its uninstall:
#
#   uninstall_files.txt    every file it put in place, one a line
#   uninstall_folders.txt  every folder it made, deepest first
#
# The README's uninstall deletes those files, then each of those folders
# that is empty, so that it takes away the folders the install made and
# never one that was there before (/usr/local/bin, /usr/local/share/man).
# Whether a folder was there can only be seen before the install makes it,
# so the top-level CMakeLists.txt runs brimvale_note_made_folders as the
# first install rule and brimvale_write_install_record as the last.
#
# An install over an earlier one that was not uninstalled keeps what that
# one recorded, so that installing twice still removes everything once:
# the files of the record that are still there, and the folders that hold
# one of them. After an uninstall none is left, so a folder that someone
# else makes at the same place later is never taken for one of ours.
#
# An install into DESTDIR, a staging root such as the one cpack packs,
# records nothing and leaves the record of the real install alone.
cmake_policy(VERSION 3.25)

# The lines of a file as they are: file(STRINGS) would keep only the ASCII
# runs of a line, and a path may hold any other byte.
function(brimvale_read_lines path result)
  file(READ "${path}" text)
  string(REGEX MATCHALL "[^\n]+" lines "${text}")
  set(${result} "${lines}" PARENT_SCOPE)
endfunction()

# BRIMVALE_INSTALL_FOLDERS: the folders the install rules put files in,
# relative to the prefix or absolute; BRIMVALE_RECORD_DIR: the build folder
# that holds the record.
function(brimvale_note_made_folders)
  if(NOT "$ENV{DESTDIR}" STREQUAL "")
    return()
  endif()

  set(kept_files)
  set(kept_folders)
  if(EXISTS "${BRIMVALE_RECORD_DIR}/uninstall_files.txt")
    brimvale_read_lines("${BRIMVALE_RECORD_DIR}/uninstall_files.txt" files)
    foreach(file IN LISTS files)
      if((EXISTS "${file}" OR IS_SYMLINK "${file}") AND NOT IS_DIRECTORY "${file}")
        list(APPEND kept_files "${file}")
      endif()
    endforeach()
  endif()
  if(kept_files AND EXISTS "${BRIMVALE_RECORD_DIR}/uninstall_folders.txt")
    brimvale_read_lines("${BRIMVALE_RECORD_DIR}/uninstall_folders.txt" folders)
    foreach(folder IN LISTS folders)
      foreach(file IN LISTS kept_files)
        string(FIND "${file}" "${folder}/" at)
        if(at EQUAL 0 AND IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
          list(APPEND kept_folders "${folder}")
          break()
        endif()
      endforeach()
    endforeach()
  endif()

  set(made)
  foreach(folder IN LISTS BRIMVALE_INSTALL_FOLDERS)
    cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
    string(REGEX REPLACE "(.)/+$" "\\1" folder "${folder}")
    # The folder and each parent of it that is not there yet.
    while(NOT EXISTS "${folder}" AND NOT IS_SYMLINK "${folder}")
      list(APPEND made "${folder}")
      cmake_path(GET folder PARENT_PATH parent)
      if(parent STREQUAL folder)
        break()
      endif()
      set(folder "${parent}")
    endwhile()
  endforeach()
  set_property(GLOBAL PROPERTY BRIMVALE_KEPT_FILES "${kept_files}")
  set_property(GLOBAL PROPERTY BRIMVALE_FOLDERS "${kept_folders};${made}")
endfunction()

# CMAKE_INSTALL_MANIFEST_FILES: what the install rules installed.
function(brimvale_write_install_record)
  if(NOT "$ENV{DESTDIR}" STREQUAL "")
    return()
  endif()
  get_property(files GLOBAL PROPERTY BRIMVALE_KEPT_FILES)
  list(APPEND files ${CMAKE_INSTALL_MANIFEST_FILES})
  list(REMOVE_DUPLICATES files)
  list(SORT files)
  get_property(folders GLOBAL PROPERTY BRIMVALE_FOLDERS)
  list(REMOVE_ITEM folders "")
  list(REMOVE_DUPLICATES folders)
  # In reverse order of names a folder comes before each folder that holds it.
  list(SORT folders)
  list(REVERSE folders)

  foreach(kind IN ITEMS files folders)
    set(text "")
    foreach(entry IN LISTS ${kind})
      string(APPEND text "${entry}\n")
    endforeach()
    file(WRITE "${BRIMVALE_RECORD_DIR}/uninstall_${kind}.txt" "${text}")
  endforeach()
endfunction()
