# Cross-building the core and kelvane-cli for 64-bit Windows with Debian's MinGW-w64 (scripts/build-windows).
# The posix thread model: std::thread and std::mutex, which the core uses, need it with GCC 12.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Test programs are listed and run under Wine (Debian's wine64 puts it outside PATH).
find_program(KELVANE_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(KELVANE_WINE64 NAMES wine64)
if(KELVANE_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KELVANE_WINE64})
endif()
