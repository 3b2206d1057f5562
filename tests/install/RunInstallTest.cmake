# cmake -P: install the build tree into a temporary prefix, build the host
# project against it and run the host. Everything happens in a fresh folder
# under the system's temporary folder, removed afterwards.

foreach(var PHOTOUTIL_BINARY_DIR HOST_SOURCE_DIR HOST_GENERATOR HOST_CXX_COMPILER)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(temp_root "$ENV{TMPDIR}")
else()
  set(temp_root "/tmp")
endif()
string(RANDOM LENGTH 10 suffix)
set(work "${temp_root}/photoutil-install-${suffix}")
set(prefix "${work}/prefix")
set(host_build "${work}/host-build")
file(MAKE_DIRECTORY "${work}")

function(fail text)
  file(REMOVE_RECURSE "${work}")
  message(FATAL_ERROR "${text}")
endfunction()

function(run_step name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    fail("${name} failed (${result}):\n${out}\n${err}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

run_step("install" ${CMAKE_COMMAND} --install "${PHOTOUTIL_BINARY_DIR}" --prefix "${prefix}")

# The package must be complete on its own: nothing of the source or build tree is on the host's paths.
if(NOT EXISTS "${prefix}/include/PhotoUtil/FormatHelperQt.h")
  fail("the exported header was not installed")
endif()
file(GLOB_RECURSE config_files "${prefix}/*/PhotoUtilConfig.cmake")
if(NOT config_files)
  fail("no PhotoUtilConfig.cmake was installed")
endif()

set(configure_args
  -S "${HOST_SOURCE_DIR}" -B "${host_build}" -G "${HOST_GENERATOR}"
  "-DCMAKE_PREFIX_PATH=${prefix}"
  "-DCMAKE_CXX_COMPILER=${HOST_CXX_COMPILER}"
  "-DCMAKE_CXX_FLAGS=${HOST_CXX_FLAGS}"
  "-DCMAKE_EXE_LINKER_FLAGS=${HOST_EXE_LINKER_FLAGS}")
if(HOST_BUILD_TYPE)
  list(APPEND configure_args "-DCMAKE_BUILD_TYPE=${HOST_BUILD_TYPE}")
endif()
run_step("host configure" ${CMAKE_COMMAND} ${configure_args})
run_step("host build" ${CMAKE_COMMAND} --build "${host_build}")

find_program(host_exe NAMES photoutil_host PATHS "${host_build}" NO_DEFAULT_PATH REQUIRED)
run_step("host run" "${host_exe}")
set(expected "*.bmp *.gif *.jpg *.jpeg")
string(FIND "${step_output}" "${expected}" found)
if(found EQUAL -1)
  fail("the host printed no all-images list starting with ${expected}:\n${step_output}")
endif()
message(STATUS "host output:\n${step_output}")
file(REMOVE_RECURSE "${work}")
