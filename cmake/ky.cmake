# Helpers shared by every folder's CMakeLists.txt.
#
#   ky_library(<target> SOURCES a.cpp b.cpp LIBS dep1 dep2)
#     A library whose headers are included from the src/ root ("shared/context/KyDec.h").
#   ky_test(<name> SOURCES t.cpp LIBS target...)
#     A GoogleTest program; each test case becomes one ctest test.
#   ky_bench(<name> SOURCES b.cpp LIBS target...)

function(ky_library target)
  cmake_parse_arguments(KY "" "" "SOURCES;LIBS;SYSTEM_LIBS" ${ARGN})
  add_library(${target} STATIC ${KY_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${KY_LIBS} ${KY_SYSTEM_LIBS})
endfunction()

function(ky_test name)
  cmake_parse_arguments(KY "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${KY_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${KY_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "KY_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

function(ky_bench name)
  cmake_parse_arguments(KY "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${KY_SOURCES})
  target_link_libraries(${name} PRIVATE ${KY_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
