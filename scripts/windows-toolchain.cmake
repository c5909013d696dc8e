# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers, the
# POSIX-threads flavour (std::thread and std::mutex need it). Every program is
# linked statically and stripped, so that it needs no DLL but Windows' own.
# The libraries built for Windows lie in the folder BRIMVALE_WINDOWS_LIBRARIES
# names (scripts/windows-build.sh builds libpng, giflib and GoogleTest there)
# or in the compiler's own folder (zlib, from libz-mingw-w64-dev); nothing of
# the Linux system is searched.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BRIMVALE_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BRIMVALE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRIMVALE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${BRIMVALE_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BRIMVALE_MINGW} ${BRIMVALE_WINDOWS_LIBRARIES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# zlib's folder holds the import library of its DLL too (which the Windows
# platform's search order prefers), and only the static archive is wanted.
set(ZLIB_USE_STATIC_LIBS ON)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -s")

# Programs built here run under wine64 at build time (test discovery) and in
# CTest, in the wine prefix BRIMVALE_WINEPREFIX names, without wine's log.
if(BRIMVALE_WINEPREFIX)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${BRIMVALE_WINEPREFIX} WINEDEBUG=-all /usr/lib/wine/wine64)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BRIMVALE_WINDOWS_LIBRARIES BRIMVALE_WINEPREFIX)
