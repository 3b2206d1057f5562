# The initial cache of the Windows build: the tree cross-built with MinGW-w64
# against the prefix of scripts/windows-toolchain.sh, its tests run under Wine.
#   cmake -S . -B build-windows-qt6 -G Ninja -C cmake/PhotoUtilWindowsBuild.cmake \
#         -DPHOTOUTIL_WINDOWS_PREFIX=<prefix> -DQT_MAJOR_VERSION=6
# (make windows-test does this.)
get_filename_component(photoutil_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_TOOLCHAIN_FILE "${photoutil_root}/cmake/mingw-w64-x86_64.cmake" CACHE FILEPATH "")

# Programs and DLLs in one folder, as installed on Windows: each program finds
# the DLLs beside it.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin" CACHE PATH "")

# Qt 6's tools (moc, rcc, uic) and both majors' lrelease run on the build
# machine: Debian's own, of the same version as the cross-built Qt.
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
set(Qt5LinguistTools_DIR /usr/lib/x86_64-linux-gnu/cmake/Qt5LinguistTools CACHE PATH "")
set(Qt6LinguistTools_DIR /usr/lib/x86_64-linux-gnu/cmake/Qt6LinguistTools CACHE PATH "")

# Boost is header-only: its folder alone is shown to the cross compiler, never
# the rest of the build machine's /usr/include.
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/boost-only")
file(CREATE_LINK /usr/include/boost "${CMAKE_BINARY_DIR}/boost-only/boost" SYMBOLIC)
set(Boost_INCLUDE_DIR "${CMAKE_BINARY_DIR}/boost-only" CACHE PATH "")
set(Boost_NO_BOOST_CMAKE ON CACHE BOOL "")

# The Qt-free Wine build of the native layer has its own tree; here the whole
# library runs under Wine instead.
set(PHOTOUTIL_WINE_TESTS OFF CACHE BOOL "")
set(PHOTOUTIL_SANITIZE OFF CACHE BOOL "")
# photoutil.exe is built from the same sources, with its Windows files
# (tools/photoutil/*Win32.cpp).
set(PHOTOUTIL_BUILD_TOOLS ON CACHE BOOL "")
