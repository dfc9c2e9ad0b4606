# The part of the MinGW-w64 cross toolchains that both word sizes share. The
# including file sets MINGW_TRIPLE, CMAKE_SYSTEM_PROCESSOR and WINE_NAMES.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test executables run under Wine's loader.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(WINE_LOADER NAMES ${WINE_NAMES} PATHS /usr/bin /usr/lib/wine
               NO_CMAKE_FIND_ROOT_PATH)
  if(WINE_LOADER)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_LOADER})
  endif()
endif()

# The shipped programs start no threads. They are linked against the runtime
# of the compiler's win32 thread model (libstdc++, libgcc and their start
# files), which needs nothing newer than Windows XP from KERNEL32; the posix
# model's runtime pulls in the static threads library, which imports
# GetTickCount64 (Vista and later). The test executables keep the posix
# model: GoogleTest and some tests use std::thread.
if(NOT PROWL_PROGRAM_RUNTIME_DIR)
  execute_process(COMMAND ${MINGW_TRIPLE}-gcc-win32 -print-libgcc-file-name
                  OUTPUT_VARIABLE _prowl_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _prowl_result ERROR_QUIET)
  if(_prowl_result EQUAL 0 AND EXISTS "${_prowl_libgcc}")
    get_filename_component(_prowl_dir "${_prowl_libgcc}" DIRECTORY)
    set(PROWL_PROGRAM_RUNTIME_DIR "${_prowl_dir}" CACHE PATH
        "Runtime directory of the win32 thread model the programs link against")
  endif()
endif()
