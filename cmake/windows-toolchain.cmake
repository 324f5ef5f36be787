# Cross-compiles for Windows x86-64 with Debian's mingw-w64 (the POSIX thread
# model, for std::thread) and runs what is built under Wine, so ctest can run
# the Windows tests on Linux. The libraries that Debian ships only for Linux
# are built for Windows by scripts/build-windows into LUMVEX_WINDOWS_DEPS.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(LUMVEX_WINDOWS_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build/windows/deps" CACHE PATH
    "Prefix of the libraries built for Windows by scripts/build-windows")

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${LUMVEX_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
