# The sanitizer tree: this same source tree built a second time, with clang,
# AddressSanitizer (leak checking on) and UndefinedBehaviorSanitizer that stops at
# the first report, and with the libFuzzer targets. The main tree builds it as an
# external project under its own build folder and runs it through two labels:
#   sanitize  the sanitizer tree's unit suites, run by that tree's ctest
#   fuzz      each fuzz target for a bounded time on its generated seeds
#
# Inside the sanitizer tree PHOTOUTIL_FUZZ_TARGETS is on and PHOTOUTIL_SANITIZE off.

include(ExternalProject)
include(ProcessorCount)

# Flags of every translation unit of the sanitizer tree. fuzzer-no-link adds the
# coverage instrumentation libFuzzer steers by, without libFuzzer's main.
set(PHOTOUTIL_SANITIZE_COMPILE_FLAGS
  "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -fsanitize=fuzzer-no-link")
set(PHOTOUTIL_SANITIZE_LINK_FLAGS "-fsanitize=address,undefined")

# Runtime options: leaks are errors, every report ends the program with a failure,
# and the leaks of system libraries we do not build are suppressed by name.
set(PHOTOUTIL_SANITIZE_SUPPRESSIONS "${PROJECT_SOURCE_DIR}/fuzz/lsan.supp")
set(PHOTOUTIL_SANITIZE_ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:report_error_type=1"
  "LSAN_OPTIONS=suppressions=${PHOTOUTIL_SANITIZE_SUPPRESSIONS}:print_suppressions=0"
  "QT_QPA_PLATFORM=offscreen")

function(photoutil_find_sanitizer_compiler out)
  find_program(PHOTOUTIL_CLANGXX NAMES clang++ clang++-14 DOC "clang++ for the sanitizer tree")
  if(NOT PHOTOUTIL_CLANGXX)
    message(FATAL_ERROR "PHOTOUTIL_SANITIZE needs clang++ (packages clang and libclang-rt-14-dev); "
                        "install them or configure with -DPHOTOUTIL_SANITIZE=OFF")
  endif()
  # libFuzzer and the sanitizer runtimes come in a package of their own.
  execute_process(COMMAND ${PHOTOUTIL_CLANGXX} -print-file-name=libclang_rt.fuzzer-x86_64.a
    OUTPUT_VARIABLE fuzzer_lib OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${fuzzer_lib}" OR NOT EXISTS "${fuzzer_lib}")
    execute_process(COMMAND ${PHOTOUTIL_CLANGXX} -print-resource-dir
      OUTPUT_VARIABLE resource_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT EXISTS "${resource_dir}/lib/linux/libclang_rt.fuzzer-x86_64.a")
      message(FATAL_ERROR "clang's libFuzzer runtime is missing (package libclang-rt-14-dev)")
    endif()
  endif()
  set(${out} ${PHOTOUTIL_CLANGXX} PARENT_SCOPE)
endfunction()

set(PHOTOUTIL_SANITIZE_JOBS "" CACHE STRING
  "Parallel jobs of the sanitizer tree's build and of its unit suites' run (empty: all processors)")

# The parallel jobs of the sanitizer tree's build and of its unit suites' run.
function(photoutil_sanitize_jobs out_jobs)
  set(jobs ${PHOTOUTIL_SANITIZE_JOBS})
  if(NOT jobs)
    ProcessorCount(jobs)
    if(jobs EQUAL 0)
      set(jobs 2)
    endif()
  endif()
  set(${out_jobs} ${jobs} PARENT_SCOPE)
endfunction()

# Adds the external project and returns its build folder.
function(photoutil_add_sanitize_tree out_binary_dir)
  photoutil_find_sanitizer_compiler(clangxx)

  photoutil_sanitize_jobs(jobs)

  set(build_type ${CMAKE_BUILD_TYPE})
  if(NOT build_type)
    set(build_type RelWithDebInfo)
  endif()

  set(binary_dir ${CMAKE_BINARY_DIR}/sanitize)
  ExternalProject_Add(PhotoUtilSanitizeTree
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${binary_dir}
    PREFIX ${CMAKE_BINARY_DIR}/sanitize-ep
    CMAKE_GENERATOR ${CMAKE_GENERATOR}
    CMAKE_CACHE_ARGS
      -DCMAKE_CXX_COMPILER:FILEPATH=${clangxx}
      -DCMAKE_BUILD_TYPE:STRING=${build_type}
      -DCMAKE_CXX_FLAGS:STRING=${PHOTOUTIL_SANITIZE_COMPILE_FLAGS}
      -DCMAKE_EXE_LINKER_FLAGS:STRING=${PHOTOUTIL_SANITIZE_LINK_FLAGS}
      -DCMAKE_SHARED_LINKER_FLAGS:STRING=${PHOTOUTIL_SANITIZE_LINK_FLAGS}
      -DCMAKE_MODULE_LINKER_FLAGS:STRING=${PHOTOUTIL_SANITIZE_LINK_FLAGS}
      # clang warns where gcc does not; the main tree already builds with -Werror.
      -DPHOTOUTIL_WERROR:BOOL=OFF
      -DPHOTOUTIL_BUILD_TESTS:BOOL=ON
      -DPHOTOUTIL_BUILD_BENCHMARKS:BOOL=OFF
      -DPHOTOUTIL_FRAMEWORK:STRING=lite
      -DQT_MAJOR_VERSION:STRING=${QT_MAJOR_VERSION}
      -DPHOTOUTIL_SANITIZE:BOOL=OFF
      -DPHOTOUTIL_FUZZ_TARGETS:BOOL=ON
      # The Windows build under Wine is no unit suite, and has its own compiler.
      -DPHOTOUTIL_WINE_TESTS:BOOL=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${binary_dir} -j ${jobs}
    INSTALL_COMMAND ""
    # The sub-build knows its own dependencies; let it decide every time.
    BUILD_ALWAYS ON
    USES_TERMINAL_CONFIGURE ON
    USES_TERMINAL_BUILD ON)

  # Suite folders are picked up where they exist, which no build file records:
  # watch their list, and configure the sanitizer tree again when it changes
  # (the stamp is rewritten only then).
  file(GLOB_RECURSE watched CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/tests/CMakeLists.txt
    ${PROJECT_SOURCE_DIR}/tools/CMakeLists.txt)
  list(JOIN watched "\n" watched_text)
  set(stamp ${CMAKE_BINARY_DIR}/sanitize-ep/sources.txt)
  file(CONFIGURE OUTPUT ${stamp} CONTENT "${watched_text}\n")
  ExternalProject_Add_StepDependencies(PhotoUtilSanitizeTree configure ${stamp})

  set(${out_binary_dir} ${binary_dir} PARENT_SCOPE)
endfunction()
