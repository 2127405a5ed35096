# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (package mingw-w64). The -posix
# variant of the compiler has std::thread; the -win32 one is taken when it is the only one.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SERVOPROG_MINGW_PREFIX x86_64-w64-mingw32)

find_program(SERVOPROG_MINGW_CXX NAMES ${SERVOPROG_MINGW_PREFIX}-g++-posix ${SERVOPROG_MINGW_PREFIX}-g++-win32
             ${SERVOPROG_MINGW_PREFIX}-g++ REQUIRED)
set(CMAKE_CXX_COMPILER ${SERVOPROG_MINGW_CXX})
# C for hidapi's Windows backend (cmake/HidapiWindows.cmake).
find_program(SERVOPROG_MINGW_CC NAMES ${SERVOPROG_MINGW_PREFIX}-gcc-posix ${SERVOPROG_MINGW_PREFIX}-gcc-win32
             ${SERVOPROG_MINGW_PREFIX}-gcc)
if(SERVOPROG_MINGW_CC)
  set(CMAKE_C_COMPILER ${SERVOPROG_MINGW_CC})
endif()
find_program(CMAKE_RC_COMPILER NAMES ${SERVOPROG_MINGW_PREFIX}-windres)
find_program(CMAKE_AR NAMES ${SERVOPROG_MINGW_PREFIX}-gcc-ar-posix ${SERVOPROG_MINGW_PREFIX}-ar)

set(CMAKE_FIND_ROOT_PATH /usr/${SERVOPROG_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs carry the C++ runtime, libgcc and winpthread inside: they run without MinGW's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
