# Cross build for arm64 Linux with Debian's cross toolchain and the arm64
# (multiarch) builds of the libraries:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# The built programs (the asset builders at build time, the tests under
# ctest) run through qemu-user, named explicitly so that no binfmt
# registration is needed.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_ASM_COMPILER aarch64-linux-gnu-gcc)

# The arm64 libraries live beside the host's, in /usr/lib/aarch64-linux-gnu;
# their headers are shared. pkg-config reads only the arm64 .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# -L: the arm64 C library and loader of the cross toolchain.
find_program(QUORVEL_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEL_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)
