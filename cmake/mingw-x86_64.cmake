# Cross build for 64-bit Windows with MinGW-w64 (posix thread model, which
# the standard library's std::mutex needs). Test executables run under Wine.
#
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake
set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
# The wine package's /usr/bin/wine, else wine64.
set(WINE_NAMES wine wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
