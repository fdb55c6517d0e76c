# Shared helpers: every library and program of the project is declared through these.

function(lf_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()

# lf_module(<folder> [USES <folders...>] [DEPS <libraries...>] [SDL])
# One library from the sources of <folder>: engine/<name> is lf_<name>, game/<name> is
# lanefall_<name> (an interface library while the folder has headers only). The folder may include
# its own headers and those of the folders it USES, nothing else of the project; only a module
# marked SDL may include SDL. Every build checks the #include lines against this, and configuring
# fails on a cycle, so a new edge between modules is written down here before it is used.
function(lf_module folder)
  cmake_parse_arguments(M "SDL" "" "USES;DEPS" ${ARGN})
  lf_module_target(${folder} target)
  set(_dir ${PROJECT_SOURCE_DIR}/${folder})
  file(GLOB _src CONFIGURE_DEPENDS ${_dir}/*.cpp)
  file(GLOB _all CONFIGURE_DEPENDS ${_dir}/*.cpp ${_dir}/*.hpp)
  set(_uses "")
  foreach(u ${M_USES})
    lf_module_target(${u} _t)
    list(APPEND _uses ${_t})
  endforeach()
  if(_src)
    add_library(${target} STATIC ${_src})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${_uses} ${M_DEPS})
    lf_warnings(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${_uses} ${M_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY LF_MODULES ${folder})
  set_property(GLOBAL PROPERTY LF_USES_${folder} "${M_USES}")

  set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.includes_checked)
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} -DOWN=${folder} "-DALLOWED=${M_USES}" -DSDL=${M_SDL}
            "-DFILES=${_all}" -DSTAMP=${_stamp} -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    DEPENDS ${_all} ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    COMMENT "Checking what ${folder} includes" VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${_stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()

function(lf_module_target folder out)
  if(folder MATCHES "^engine/(.+)$")
    set(${out} lf_${CMAKE_MATCH_1} PARENT_SCOPE)
  elseif(folder MATCHES "^game/(.+)$")
    set(${out} lanefall_${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    message(FATAL_ERROR "lf_module: ${folder} is neither engine/<name> nor game/<name>")
  endif()
endfunction()

# Fails when the modules' USES lists hold a cycle, naming it.
function(lf_check_module_cycles)
  get_property(_mods GLOBAL PROPERTY LF_MODULES)
  foreach(m ${_mods})
    get_property(_uses GLOBAL PROPERTY LF_USES_${m})
    foreach(u ${_uses})
      if(NOT u IN_LIST _mods)
        message(FATAL_ERROR "${m} uses ${u}, which is not a module")
      endif()
    endforeach()
    _lf_visit(${m} "")
  endforeach()
endfunction()

function(_lf_visit m path)
  if(m IN_LIST path)
    list(APPEND path ${m})
    string(REPLACE ";" " -> " _p "${path}")
    message(FATAL_ERROR "Modules use each other in a cycle: ${_p}")
  endif()
  get_property(_done GLOBAL PROPERTY LF_ACYCLIC_${m})
  if(_done)
    return()
  endif()
  get_property(_uses GLOBAL PROPERTY LF_USES_${m})
  set(_next ${path} ${m})
  foreach(u ${_uses})
    _lf_visit(${u} "${_next}")
  endforeach()
  set_property(GLOBAL PROPERTY LF_ACYCLIC_${m} TRUE)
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
