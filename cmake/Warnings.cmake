# Every target of ours gets the same warnings; third-party headers come in as
# system includes so their warnings never reach us.
add_library(freezeshot_warnings INTERFACE)
target_compile_options(freezeshot_warnings INTERFACE -Wall -Wextra -Wpedantic
  # Floating-point results must not depend on whether the compiler fuses
  # multiply-adds, or two builds would write different traces.
  -ffp-contract=off
  # GCC 12 warns falsely on "literal" + std::string in optimised builds (its bug 105651).
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
if(FREEZESHOT_WERROR)
  target_compile_options(freezeshot_warnings INTERFACE -Werror)
endif()
if(FREEZESHOT_SANITIZE)
  # With the sanitizers' instrumentation GCC 12 reports uninitialised reads
  # inside std::variant and std::function that cannot happen.
  target_compile_options(freezeshot_warnings INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  # -O1 and line tables only: sanitizer builds compile in half the time and
  # still report file and line.
  add_compile_options(-O1 -g1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(FREEZESHOT_FUZZ)
  # Coverage for libFuzzer in every library the targets link, with the
  # address and undefined-behaviour checks that turn a fault into a finding.
  # (Without the function check: clang 14 cannot lay out its data beside
  # the coverage tables of a coroutine.)
  add_compile_options(-O1 -g1 -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize=function
                      -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(FREEZESHOT_TSAN)
  # Data races in the pieces that run threads (the mixer, the app-platform
  # check, the trace and log they write to).
  add_compile_options(-O1 -g1 -fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# freezeshot_library(name SOURCES... [DEPS ...]): one library per folder.
function(freezeshot_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE freezeshot_warnings ${ARG_PRIVATE_DEPS})
endfunction()

# freezeshot_test(name SOURCES... DEPS ...): one GoogleTest binary, run by ctest.
function(freezeshot_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main GTest::gmock freezeshot_warnings)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # A parameterised case is named by its own name generator (or its index),
  # never by the printed parameter: raw bytes (pointers, padding) would give
  # it another name in every build.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "FREEZESHOT_ASSETS=${PROJECT_SOURCE_DIR}/assets;FREEZESHOT_BIN=$<TARGET_FILE_DIR:freezeshot>")
endfunction()

# freezeshot_bench(name SOURCES... DEPS ...): one Google Benchmark binary.
function(freezeshot_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark freezeshot_warnings)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  # Run once by ctest in the short mode (one iteration of each, a soak of a
  # few levels), so a benchmark that no longer works fails the tests; no
  # timing is judged. Google Benchmark exits 0 after a benchmark's error,
  # so its report is read for one.
  add_test(NAME bench.${name} COMMAND ${name} --benchmark_min_time=0)
  set_tests_properties(bench.${name} PROPERTIES
    ENVIRONMENT "FREEZESHOT_BENCH_SHORT=1;SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;LP_NUM_THREADS=2"
    FAIL_REGULAR_EXPRESSION "ERROR OCCURRED"
    LABELS bench
    TIMEOUT 300)
endfunction()
