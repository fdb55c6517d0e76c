# Shared helpers: every library and program of the project is declared through these.

function(lf_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()

# lf_module(<target> DIR <folder> [DEPS <targets...>])
# A static library from every .cpp in <folder>; headers are included as "engine/<module>/x.hpp".
function(lf_module target)
  cmake_parse_arguments(M "" "DIR" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${M_DIR}/*.cpp)
  add_library(${target} STATIC ${_src})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${M_DEPS})
  lf_warnings(${target})
endfunction()

# lf_test(<target> DIR <folder> [DEPS <targets...>] [LABELS <labels...>])
# One GoogleTest program from every .cpp in <folder>, each test registered with CTest.
# Tests find the committed assets and the rendered content through LANEFALL_TEST_ASSETS_DIR and
# LANEFALL_TEST_CONTENT_DIR.
function(lf_test target)
  cmake_parse_arguments(T "" "DIR" "DEPS;LABELS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${T_DIR}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(${target} ${_src})
  target_link_libraries(${target} PRIVATE ${T_DEPS} lf_test_main GTest::gtest GTest::gmock)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE
    LANEFALL_TEST_CONTENT_DIR="${LANEFALL_CONTENT_DIR}"
    LANEFALL_TEST_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
  lf_warnings(${target})
  set(_props "")
  if(T_LABELS)
    set(_props PROPERTIES LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 ${_props})
endfunction()
