# Helpers shared by every folder's CMakeLists.txt.
#
#   ky_library(<target> SOURCES a.cpp b.cpp LIBS dep1 dep2)
#     A library whose headers are included from the src/ root ("shared/context/KyDec.h"). Under
#     src/ its name is its folder's path with "_" for "/" (src/print/report: print_report).
#   ky_test(<name> [SERIAL] SOURCES t.cpp LIBS target...)
#     A GoogleTest program; each test case becomes one ctest test. SERIAL runs its cases alone
#     (programs driven on a real terminal through tmux, whose timing a loaded machine upsets).
#   ky_bench(<name> SOURCES b.cpp LIBS target...)

function(ky_library target)
  cmake_parse_arguments(KY "" "" "SOURCES;LIBS;SYSTEM_LIBS" ${ARGN})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT folder MATCHES "^\\.\\.")
    string(REPLACE "/" "_" expected "${folder}")
    if(NOT target STREQUAL expected)
      message(FATAL_ERROR "src/${folder}: the library is named ${expected}, not ${target}")
    endif()
  endif()
  add_library(${target} STATIC ${KY_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${KY_LIBS} ${KY_SYSTEM_LIBS})
endfunction()

function(ky_test name)
  cmake_parse_arguments(KY "SERIAL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${KY_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${KY_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set(serial FALSE)
  if(KY_SERIAL)
    set(serial TRUE)
  endif()
  # The cases are listed when ctest starts; on a loaded machine a sanitized program may take
  # more than the default five seconds to list them, which would stop the whole run.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES ENVIRONMENT "KY_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
                                  RUN_SERIAL ${serial})
endfunction()

function(ky_bench name)
  cmake_parse_arguments(KY "" "" "SOURCES;LIBS" ${ARGN})
  # The main of bench/support/bench_main.cpp, whose exit status says whether a run failed; a
  # program with a main of its own calls ky::bench::RunBenchmarks.
  if(NOT TARGET ky_bench_main)
    add_library(ky_bench_main STATIC ${CMAKE_SOURCE_DIR}/bench/support/bench_main.cpp)
    target_include_directories(ky_bench_main PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(ky_bench_main PUBLIC benchmark::benchmark)
  endif()
  add_executable(${name} ${KY_SOURCES})
  target_link_libraries(${name} PRIVATE ${KY_LIBS} ky_bench_main benchmark::benchmark)
  # "bench/support/…" and "support/…" of the benchmarks.
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/bench)
endfunction()
