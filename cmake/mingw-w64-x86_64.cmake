# Cross build for 64-bit Windows with MinGW-w64 (the posix thread model, so that
# std::thread and std::mutex exist).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

# Headers and libraries come from the MinGW-w64 sysroot only, never from the
# build machine's own /usr/include or /usr/lib; programs run on the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)


# The libraries cross-built by scripts/windows-toolchain.sh (Qt, glog, GoogleTest,
# libavcodec) live in a prefix of their own: it is searched like the sysroot.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DPHOTOUTIL_WINDOWS_PREFIX=<prefix> ...
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PHOTOUTIL_WINDOWS_PREFIX)
if(PHOTOUTIL_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${PHOTOUTIL_WINDOWS_PREFIX})
  set(ENV{PKG_CONFIG_LIBDIR} "${PHOTOUTIL_WINDOWS_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
