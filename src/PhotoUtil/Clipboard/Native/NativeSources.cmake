# The native clipboard layer's sources, named once for every build that
# compiles them: the library (src/CMakeLists.txt) and the Windows build of the
# wine tests (tests/clipboard/native/wine/windows/CMakeLists.txt). A new file of this folder goes
# into one of these lists.

# The seam, the opening, the bitmap conversion and the reads through the seam:
# standard library, boost, the framework and the decode budget only (which is
# not of this folder: ../DecodeBudget.cpp, listed by whoever builds these).
set(PHOTOUTIL_NATIVE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ClipboardLock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DibConversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DibReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NativeClipboardApi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NativeClipboardApiNone.cpp)

# The operations the rest of the library calls, which log through glog.
set(PHOTOUTIL_NATIVE_LOGGING_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/NativeBitmap.cpp)

# The seam's default implementation: the Win32 clipboard on Windows, no native
# clipboard elsewhere.
set(PHOTOUTIL_NATIVE_WIN32_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/NativeClipboardApiWin32.cpp)
set(PHOTOUTIL_NATIVE_OTHER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/NativeClipboardApiDefaultNone.cpp)
