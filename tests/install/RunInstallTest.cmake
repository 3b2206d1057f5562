# cmake -P: install this build into temporary prefixes and use it from there
# only, as a host would: the files and names of the package, the exported
# symbols, a host project that finds the package (with and without a version),
# reads the version header, loads the translations and sees the log records
# through its own glog settings, a host that uses the other Qt major, and each
# install component alone.
include(${CMAKE_CURRENT_LIST_DIR}/InstallTestSupport.cmake)

foreach(var PHOTOUTIL_PACKAGE PHOTOUTIL_QT_MAJOR PHOTOUTIL_OTHER_QT_MAJOR PHOTOUTIL_VERSION PHOTOUTIL_INCLUDE_ROOT
            PHOTOUTIL_LIBDIR)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    fail("${var} is not set")
  endif()
endforeach()

set(prefix "${work}/prefix")
set(lib "${prefix}/${PHOTOUTIL_LIBDIR}")
set(headers "${prefix}/${PHOTOUTIL_INCLUDE_ROOT}/PhotoUtil")
run_step("install" ${CMAKE_COMMAND} --install "${PHOTOUTIL_BINARY_DIR}" --prefix "${prefix}")

# Every file carries the package's name; the framework's headers live under its include root.
expect_exists(
  "${headers}/FormatHelperQt.h" "${headers}/ImageUtils.h" "${headers}/PhotoUtilExport.h"
  "${headers}/PhotoUtilVersion.h" "${headers}/Clipboard/Clipboard.h" "${headers}/framework/FormatConfig.h"
  "${lib}/lib${PHOTOUTIL_PACKAGE}.so" "${lib}/lib${PHOTOUTIL_PACKAGE}.so.0"
  "${lib}/lib${PHOTOUTIL_PACKAGE}FrameworkLite.so.0"
  "${lib}/cmake/${PHOTOUTIL_PACKAGE}/${PHOTOUTIL_PACKAGE}Config.cmake"
  "${lib}/cmake/${PHOTOUTIL_PACKAGE}/${PHOTOUTIL_PACKAGE}ConfigVersion.cmake"
  "${prefix}/share/${PHOTOUTIL_PACKAGE}/translations/photoutil_de.qm"
  "${prefix}/share/doc/${PHOTOUTIL_PACKAGE}/README.md" "${prefix}/share/doc/${PHOTOUTIL_PACKAGE}/logging.md")
expect_missing("${prefix}/include/framework" "${lib}/libPhotoUtilFrameworkLiteTesting.so")
if(PHOTOUTIL_TOOL_NAME)
  expect_exists("${prefix}/bin/${PHOTOUTIL_TOOL_NAME}")
endif()

# The framework library exports what framework/ declares, never its internals or test controls.
find_program(nm NAMES nm NO_CACHE REQUIRED)
foreach(library "${lib}/lib${PHOTOUTIL_PACKAGE}FrameworkLite.so.0" "${lib}/lib${PHOTOUTIL_PACKAGE}.so.0")
  run_step("nm" "${nm}" -D --defined-only -C "${library}")
  string(REGEX MATCHALL "[^\n]*(Vexaro::Lite|ScopedThrow|ScopedRegistry|Hooks::)[^\n]*" internal "${step_output}")
  if(internal)
    list(JOIN internal "\n" internal_text)
    fail("${library} exports internal names:\n${internal_text}")
  endif()
endforeach()

# A host: any version, then the installed version, then one the package is not.
build_and_run_host("${prefix}" "${work}/host" "${PHOTOUTIL_PACKAGE}")
host_configure_args(args "${prefix}" "${work}/host-version" "${PHOTOUTIL_PACKAGE}"
  "-DHOST_FIND_VERSION=${PHOTOUTIL_VERSION}")
run_step("host configure with version ${PHOTOUTIL_VERSION}" ${CMAKE_COMMAND} ${args})
string(REGEX MATCH "^[0-9]+" major "${PHOTOUTIL_VERSION}")
math(EXPR next_major "${major} + 1")
host_configure_args(args "${prefix}" "${work}/host-next" "${PHOTOUTIL_PACKAGE}" "-DHOST_FIND_VERSION=${next_major}.0")
run_failing_step("host configure with version ${next_major}.0" ${CMAKE_COMMAND} ${args})

# A host on the other Qt major is told to use the other package (when that Qt is installed here).
host_configure_args(args "${prefix}" "${work}/host-mixed" "${PHOTOUTIL_PACKAGE}"
  "-DHOST_OWN_QT=${PHOTOUTIL_OTHER_QT_MAJOR}")
run_failing_step("host on Qt ${PHOTOUTIL_OTHER_QT_MAJOR}" ${CMAKE_COMMAND} ${args})
string(FIND "${step_output}" "Could not find a package configuration file provided by \"Qt${PHOTOUTIL_OTHER_QT_MAJOR}\"" no_other_qt)
if(no_other_qt EQUAL -1)
  string(FIND "${step_output}" "is built against Qt ${PHOTOUTIL_QT_MAJOR}, but this project uses Qt ${PHOTOUTIL_OTHER_QT_MAJOR}" told)
  if(told EQUAL -1)
    fail("a host on Qt ${PHOTOUTIL_OTHER_QT_MAJOR} was not told why ${PHOTOUTIL_PACKAGE} does not fit:\n${step_output}")
  endif()
else()
  message(STATUS "Qt ${PHOTOUTIL_OTHER_QT_MAJOR} is not installed: the mixed host is not tried")
endif()

# Each component alone.
set(devel "${work}/devel")
run_step("install Devel" ${CMAKE_COMMAND} --install "${PHOTOUTIL_BINARY_DIR}" --prefix "${devel}" --component Devel)
expect_exists("${devel}/${PHOTOUTIL_INCLUDE_ROOT}/PhotoUtil/FormatHelperQt.h"
  "${devel}/${PHOTOUTIL_INCLUDE_ROOT}/PhotoUtil/framework/FormatConfig.h"
  "${devel}/${PHOTOUTIL_LIBDIR}/cmake/${PHOTOUTIL_PACKAGE}/${PHOTOUTIL_PACKAGE}Config.cmake"
  "${devel}/${PHOTOUTIL_LIBDIR}/lib${PHOTOUTIL_PACKAGE}.so"
  "${devel}/share/doc/${PHOTOUTIL_PACKAGE}/README.md")
expect_missing("${devel}/${PHOTOUTIL_LIBDIR}/lib${PHOTOUTIL_PACKAGE}.so.0"
  "${devel}/share/${PHOTOUTIL_PACKAGE}/translations" "${devel}/bin")

set(runtime "${work}/runtime")
run_step("install Runtime" ${CMAKE_COMMAND} --install "${PHOTOUTIL_BINARY_DIR}" --prefix "${runtime}" --component Runtime)
expect_exists("${runtime}/${PHOTOUTIL_LIBDIR}/lib${PHOTOUTIL_PACKAGE}.so.0"
  "${runtime}/${PHOTOUTIL_LIBDIR}/lib${PHOTOUTIL_PACKAGE}FrameworkLite.so.0"
  "${runtime}/share/${PHOTOUTIL_PACKAGE}/translations/photoutil_de.qm")
expect_missing("${runtime}/include" "${runtime}/${PHOTOUTIL_LIBDIR}/lib${PHOTOUTIL_PACKAGE}.so"
  "${runtime}/${PHOTOUTIL_LIBDIR}/cmake" "${runtime}/bin")

if(PHOTOUTIL_TOOL_NAME)
  set(tool "${work}/tool")
  run_step("install Tool" ${CMAKE_COMMAND} --install "${PHOTOUTIL_BINARY_DIR}" --prefix "${tool}" --component Tool)
  expect_exists("${tool}/bin/${PHOTOUTIL_TOOL_NAME}")
  expect_missing("${tool}/include" "${tool}/${PHOTOUTIL_LIBDIR}")
endif()

file(REMOVE_RECURSE "${work}")
