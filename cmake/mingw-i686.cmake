# Cross build for 32-bit Windows with MinGW-w64 (posix thread model, which
# the standard library's std::mutex needs). Test executables run under Wine.
#
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
# The wine package's /usr/bin/wine, else wine32's own loader.
set(WINE_NAMES wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
