# The Windows build's suites run under Wine (wine64 on the build machine), each
# program started by the wine tests' runner in a Wine prefix of this build
# folder, on Wine's null display driver. Included by tests/CMakeLists.txt before
# any suite is declared, when the tree is built for Windows.

find_program(PHOTOUTIL_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(NOT PHOTOUTIL_WINE64)
  message(FATAL_ERROR "The Windows build's tests need wine64 (scripts/install-deps.sh installs it).")
endif()
if(NOT PHOTOUTIL_WINDOWS_PREFIX)
  message(FATAL_ERROR "The Windows build's tests need -DPHOTOUTIL_WINDOWS_PREFIX (scripts/windows-toolchain.sh).")
endif()

set(PHOTOUTIL_WINE_RUN "${PROJECT_SOURCE_DIR}/tests/clipboard/native/wine/run-wine.sh")
set(CMAKE_CROSSCOMPILING_EMULATOR bash "${PHOTOUTIL_WINE_RUN}" run)
set(windows_wine_environment
  "WINE64=${PHOTOUTIL_WINE64}"
  "WINEPREFIX=${CMAKE_BINARY_DIR}/wine/prefix"
  "PHOTOUTIL_WINE_HOME=${CMAKE_BINARY_DIR}/wine/home")
# Wine hands no QT_* variable of the build machine to a Windows program (so
# that a Linux Qt's settings stay out); WINEQT_* reaches it as QT_*.
set(PHOTOUTIL_WINDOWS_TEST_ENVIRONMENT ${windows_wine_environment} "WINEQT_QPA_PLATFORM=windows")

# What the programs load, copied beside them as an installer would: the MinGW
# runtime, zlib, the prefix's DLLs, and Qt's platform and image format plugins.
set(bin "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
    OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${runtime_path}" OR NOT EXISTS "${runtime_path}")
    message(FATAL_ERROR "The MinGW runtime ${runtime} is not where the compiler says: '${runtime_path}'")
  endif()
  file(COPY "${runtime_path}" DESTINATION "${bin}")
endforeach()
file(GLOB prefix_dlls "${PHOTOUTIL_WINDOWS_PREFIX}/bin/*.dll")
# zlib comes from Debian's MinGW-w64 package (libz-mingw-w64).
file(GLOB sysroot_dlls "/usr/${MINGW_TRIPLE}/lib/zlib1.dll")
file(COPY ${prefix_dlls} ${sysroot_dlls} DESTINATION "${bin}")
foreach(plugins platforms imageformats)
  if(EXISTS "${PHOTOUTIL_WINDOWS_PREFIX}/plugins/${plugins}")
    file(COPY "${PHOTOUTIL_WINDOWS_PREFIX}/plugins/${plugins}" DESTINATION "${bin}")
  endif()
endforeach()

# Creating the prefix takes a few seconds, once per build folder.
add_test(NAME windows_wine_prefix COMMAND bash "${PHOTOUTIL_WINE_RUN}" prepare)
set_tests_properties(windows_wine_prefix PROPERTIES
  LABELS windows FIXTURES_SETUP WindowsWinePrefix ENVIRONMENT "${PHOTOUTIL_WINDOWS_TEST_ENVIRONMENT}" TIMEOUT 300)

# Cases that cannot hold in this Windows build, each with its reason (see
# docs/windows.md); the rest of their suites runs.
# - '|' cannot be in a Windows file name: the case's file cannot be made.
set(windows_gaps_CatalogueTests
  "Paths/CanOpenFile.AcceptsExistingFilesOfTheAllImagesGroup/15"
  "Paths/CanOpenFile.AcceptsExistingFilesOfTheAllImagesGroup/16"
  "Paths/CanOpenFile.AcceptsExistingFilesOfTheAllImagesGroup/17")
# - No SVG reader: the archive holds no fetchable qt6-svg/qtsvg source for the
#   toolchain; no MNG reader: Qt's image formats module carries no libmng.
set(windows_gaps_ClipboardExchangeTests
  "Formats/PictureMeasure.DecodesWhatFitsAndRefusesTheRest/*Svg*"
  "Formats/PictureMeasure.DecodesWhatFitsAndRefusesTheRest/Mng")
set(windows_gaps_FrameworkLiteTests
  "ImageLoader.EveryFormatQtReadsHereLoadsAFileMadeInTheTest"
  "LiteRegistry.EveryExtensionOfEveryFormatLoadsARealFile")
# - Qt 5: no TIFF, WebP or TGA reader or writer: the archive serves no tarball of
#   Qt 5's image formats module, so its prefix has Qt's own formats alone.
if(QT_MAJOR_VERSION STREQUAL "5")
  list(APPEND windows_gaps_ClipboardExchangeTests
    "HostileContent.PastedFileIsReadWithItsSuffixAsAHint"
    "Formats/PictureMeasure.DecodesWhatFitsAndRefusesTheRest/TGA*"
    "Formats/PictureMeasure.DecodesWhatFitsAndRefusesTheRest/*Tiff*")
  list(APPEND windows_gaps_FrameworkLiteTests "LiteRegistry.OffersForSavingExactlyWhatQtCanWrite")
endif()

# Cases that stage another program's content in the test's own QMimeData, or
# count the change signals that setMimeData sends: on Qt's windows platform Qt
# itself reads a QMimeData when it is set (its formats, its image, the reads a
# case makes throw or vanish) and announces the change later, when Windows
# sends WM_CLIPBOARDUPDATE. They run offscreen under Wine, as <suite>Offscreen;
# ClipboardWindowsTests covers those paths with Windows' own clipboard (another
# program's content, its change reaching the subscriber).
set(windows_offscreen_ClipboardExchangeTests
  "HostileContent.ListThatThrowsGivesNothingWithOneWarningEach"
  "HostileContent.ProbeListsTheFormatsOnceAndReadsOnlyTheUrls"
  "HostileContent.QtImageTypeAloneIsAnotherProgramsPicture"
  "HostileContent.ReadThatThrowsEndsTheReadsWithOneWarning"
  "PasteStages.SceneItemsGoneBeforeTheReadSkipThePrivatePixmap"
  "QuietOperations.CopyAndSubscriptionWriteNoRecord"
  "Subscription.CallbackIsACopy"
  "Subscription.CallbackRunsInsideEachChange"
  "Subscription.DisconnectEndsOnlyThatSubscription"
  "Subscription.DroppedConnectionKeepsTheSubscription"
  "Subscription.LibraryCopiesAreChangesToo"
  "Subscription.SameCallbackTwiceRunsTwicePerChange")

# photoutil_windows_test(name): a suite of the Windows build. All of them share
# the prefix's one clipboard, so they run one at a time.
function(photoutil_windows_test name)
  set_property(TEST ${name} APPEND PROPERTY LABELS windows)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${PHOTOUTIL_WINDOWS_TEST_ENVIRONMENT})
  set(left_out ${windows_gaps_${name}} ${windows_offscreen_${name}})
  if(left_out)
    list(JOIN left_out ":" filter)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-${filter}")
  endif()
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED WindowsWinePrefix RESOURCE_LOCK WineClipboard)
  if(windows_offscreen_${name})
    list(JOIN windows_offscreen_${name} ":" filter)
    add_test(NAME ${name}Offscreen COMMAND ${name})
    set_tests_properties(${name}Offscreen PROPERTIES
      LABELS windows TIMEOUT 600 FIXTURES_REQUIRED WindowsWinePrefix RESOURCE_LOCK WineClipboard
      ENVIRONMENT "${windows_wine_environment};WINEQT_QPA_PLATFORM=offscreen;GTEST_FILTER=${filter}")
  endif()
endfunction()
