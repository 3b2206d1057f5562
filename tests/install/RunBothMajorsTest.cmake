# cmake -P: the Qt 5 and the Qt 6 packages side by side in one prefix. Builds
# the library for the other Qt major (no tests) in a folder of its own that is
# kept between runs, installs both builds into one fresh prefix, and builds and
# runs the host against each package there. Skipped when the other Qt is not
# installed on this machine.
include(${CMAKE_CURRENT_LIST_DIR}/InstallTestSupport.cmake)

foreach(var PHOTOUTIL_SOURCE_DIR PHOTOUTIL_PACKAGE PHOTOUTIL_TOOL_NAME PHOTOUTIL_LIBDIR
            OTHER_BINARY_DIR OTHER_QT_MAJOR OTHER_PACKAGE OTHER_TOOL_NAME)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    fail("${var} is not set")
  endif()
endforeach()

set(other_args
  -S "${PHOTOUTIL_SOURCE_DIR}" -B "${OTHER_BINARY_DIR}" -G "${HOST_GENERATOR}"
  "-DQT_MAJOR_VERSION=${OTHER_QT_MAJOR}"
  "-DCMAKE_CXX_COMPILER=${HOST_CXX_COMPILER}"
  -DPHOTOUTIL_BUILD_TESTS=OFF -DPHOTOUTIL_SANITIZE=OFF)
if(HOST_BUILD_TYPE)
  list(APPEND other_args "-DCMAKE_BUILD_TYPE=${HOST_BUILD_TYPE}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} ${other_args} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  string(FIND "${err}" "provided by \"Qt${OTHER_QT_MAJOR}\"" no_qt)
  if(NOT no_qt EQUAL -1)
    file(REMOVE_RECURSE "${work}")
    message(STATUS "Qt ${OTHER_QT_MAJOR} is not installed: skipped")
    return()
  endif()
  fail("configuring the Qt ${OTHER_QT_MAJOR} build failed:\n${out}\n${err}")
endif()
if(NOT JOBS)
  cmake_host_system_information(RESULT JOBS QUERY NUMBER_OF_LOGICAL_CORES)
endif()
run_step("building the Qt ${OTHER_QT_MAJOR} build" ${CMAKE_COMMAND} --build "${OTHER_BINARY_DIR}" -j ${JOBS})

set(prefix "${work}/prefix")
run_step("install" ${CMAKE_COMMAND} --install "${PHOTOUTIL_BINARY_DIR}" --prefix "${prefix}")
run_step("install Qt ${OTHER_QT_MAJOR}" ${CMAKE_COMMAND} --install "${OTHER_BINARY_DIR}" --prefix "${prefix}")

set(lib "${prefix}/${PHOTOUTIL_LIBDIR}")
foreach(package ${PHOTOUTIL_PACKAGE} ${OTHER_PACKAGE})
  expect_exists("${lib}/lib${package}.so.0" "${lib}/lib${package}FrameworkLite.so.0"
    "${lib}/cmake/${package}/${package}Config.cmake" "${prefix}/share/${package}/translations/photoutil_de.qm"
    "${prefix}/share/doc/${package}/README.md")
endforeach()
expect_exists("${prefix}/include/PhotoUtil/FormatHelperQt.h" "${prefix}/include/PhotoUtil6/PhotoUtil/FormatHelperQt.h"
  "${prefix}/bin/${PHOTOUTIL_TOOL_NAME}" "${prefix}/bin/${OTHER_TOOL_NAME}")

foreach(package ${PHOTOUTIL_PACKAGE} ${OTHER_PACKAGE})
  build_and_run_host("${prefix}" "${work}/host-${package}" "${package}")
endforeach()

file(REMOVE_RECURSE "${work}")
