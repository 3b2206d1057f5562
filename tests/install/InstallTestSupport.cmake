# Shared by the install tests (cmake -P scripts): a fresh work folder under the
# system's temporary folder, steps that fail with their output, and the host
# project built against a prefix.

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
file(MAKE_DIRECTORY "${work}")

function(fail text)
  file(REMOVE_RECURSE "${work}")
  message(FATAL_ERROR "${text}")
endfunction()

# run_step(NAME command...): the command must succeed; its output is in step_output.
function(run_step name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    fail("${name} failed (${result}):\n${out}\n${err}")
  endif()
  set(step_output "${out}" PARENT_SCOPE)
endfunction()

# run_failing_step(NAME command...): the command must fail; its output (both streams) is in step_output.
function(run_failing_step name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(result EQUAL 0)
    fail("${name} succeeded, but should have failed:\n${out}\n${err}")
  endif()
  set(step_output "${out}\n${err}" PARENT_SCOPE)
endfunction()

function(expect_exists)
  foreach(path ${ARGN})
    if(NOT EXISTS "${path}" AND NOT IS_SYMLINK "${path}")
      fail("${path} was not installed")
    endif()
  endforeach()
endfunction()

function(expect_missing)
  foreach(path ${ARGN})
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
      fail("${path} was installed, but should not have been")
    endif()
  endforeach()
endfunction()

# host_configure_args(OUT prefix build package [extra -D...]): the host's configure command line.
function(host_configure_args out prefix build package)
  set(args
    -S "${HOST_SOURCE_DIR}" -B "${build}" -G "${HOST_GENERATOR}"
    "-DCMAKE_PREFIX_PATH=${prefix}"
    "-DCMAKE_CXX_COMPILER=${HOST_CXX_COMPILER}"
    "-DCMAKE_CXX_FLAGS=${HOST_CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${HOST_EXE_LINKER_FLAGS}"
    "-DHOST_PACKAGE=${package}"
    ${ARGN})
  if(HOST_BUILD_TYPE)
    list(APPEND args "-DCMAKE_BUILD_TYPE=${HOST_BUILD_TYPE}")
  endif()
  set(${out} ${args} PARENT_SCOPE)
endfunction()

# build_and_run_host(prefix build package): configure, build and run the host; every check must pass.
function(build_and_run_host prefix build package)
  host_configure_args(args "${prefix}" "${build}" "${package}")
  run_step("host configure (${package})" ${CMAKE_COMMAND} ${args})
  run_step("host build (${package})" ${CMAKE_COMMAND} --build "${build}")
  find_program(host_exe_${package} NAMES photoutil_host PATHS "${build}" NO_DEFAULT_PATH NO_CACHE REQUIRED)
  run_step("host run (${package})" "${host_exe_${package}}")
  foreach(expected "*.bmp *.gif *.jpg *.jpeg" "catalogue: ok" "version header: ok" "translations: ok" "log records: ok")
    string(FIND "${step_output}" "${expected}" found)
    if(found EQUAL -1)
      fail("the host (${package}) did not print \"${expected}\":\n${step_output}")
    endif()
  endforeach()
  message(STATUS "host output (${package}):\n${step_output}")
endfunction()
