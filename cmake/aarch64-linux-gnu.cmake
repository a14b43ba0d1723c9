# Cross-compiles for arm64 on an x86-64 Debian machine, with Debian's aarch64 cross compiler and
# the arm64 development packages installed beside the host's through multiarch (see
# scripts/cross-arm64).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Multiarch keeps the arm64 libraries, their CMake packages and their pkg-config files under
# /usr/lib/aarch64-linux-gnu, in the host's own root.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Qt's code generators (moc, rcc) run on the build machine: the host's Qt provides them.
set(QT_HOST_PATH "/usr" CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR "/usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake" CACHE PATH "")

# Built programs that must run during the build or the tests (listing a test program's tests,
# the tests themselves) run under qemu-user.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/arm64-run")
