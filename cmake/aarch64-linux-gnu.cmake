# Cross-compiling for 64-bit ARM Linux with Debian's cross compiler (g++-aarch64-linux-gnu) and
# the arm64 libraries of Debian's multiarch archive (libhidapi-dev:arm64, libgtest-dev:arm64...).
# The programs and the tests run under qemu-user (qemu-aarch64) when it is installed.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake ...
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(SERVOPROG_CROSS_TRIPLET aarch64-linux-gnu)

find_program(SERVOPROG_CROSS_CXX NAMES ${SERVOPROG_CROSS_TRIPLET}-g++ REQUIRED)
set(CMAKE_CXX_COMPILER ${SERVOPROG_CROSS_CXX})
find_program(SERVOPROG_CROSS_CC NAMES ${SERVOPROG_CROSS_TRIPLET}-gcc)
if(SERVOPROG_CROSS_CC)
  set(CMAKE_C_COMPILER ${SERVOPROG_CROSS_CC})
endif()

# Multiarch: the arm64 libraries lie beside the host's under /usr/lib/aarch64-linux-gnu.
set(CMAKE_LIBRARY_ARCHITECTURE ${SERVOPROG_CROSS_TRIPLET})
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${SERVOPROG_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# GoogleTest lists a test program's cases by running it: through qemu.
find_program(SERVOPROG_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(SERVOPROG_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SERVOPROG_QEMU_AARCH64})
endif()
