# Runs the include check and the cycle check on made-up modules and fails unless each lets the
# allowed through and stops the rest with a message that names the offender.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
set(_failures "")

# CMake folds long messages: matched with every run of white space made one space.
function(expect what result output want_ok want_text)
  string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
  if(want_ok AND NOT result EQUAL 0)
    set(_failures "${_failures}\n${what}: expected to pass, failed:\n${output}" PARENT_SCOPE)
  elseif(NOT want_ok AND result EQUAL 0)
    set(_failures "${_failures}\n${what}: expected to fail, passed" PARENT_SCOPE)
  elseif(want_text AND NOT output MATCHES "${want_text}")
    set(_failures "${_failures}\n${what}: no \"${want_text}\" in:\n${output}" PARENT_SCOPE)
  endif()
endfunction()

# One source file, checked as a module that owns `own`, may use `allowed` and SDL when `sdl`.
function(check_include what include own allowed sdl want_ok want_text)
  set(_file "${WORK}/includes/${what}.cpp")
  string(REPLACE " " "_" _file "${_file}")
  file(WRITE "${_file}" "#include \"${own}/own.hpp\"\n${include}\nint x;\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DOWN=${own} "-DALLOWED=${allowed}" -DSDL=${sdl} "-DFILES=${_file}"
            "-DSTAMP=${WORK}/includes/stamp" -P "${REPO}/cmake/check_includes.cmake"
    RESULT_VARIABLE _r OUTPUT_VARIABLE _o ERROR_VARIABLE _e)
  expect("${what}" "${_r}" "${_o}${_e}" ${want_ok} "${want_text}")
  set(_failures "${_failures}" PARENT_SCOPE)
endfunction()

check_include("own and allowed" "#include \"engine/math/math.hpp\"" engine/canvas engine/math OFF
              TRUE "")
check_include("standard headers" "#include <vector>" engine/core "" OFF TRUE "")
check_include("game from engine" "#include \"game/records/records.hpp\"" engine/core engine/math
              OFF FALSE "engine/core may use only engine/math.*game/records/records.hpp")
check_include("edge not declared" "#  include \"engine/audio/mixer.hpp\"" game/records "" OFF
              FALSE "game/records may use only nothing else.*engine/audio/mixer.hpp")
check_include("SDL where not marked" "#include <SDL.h>" engine/canvas "" OFF FALSE
              "only modules marked SDL may use SDL")
check_include("SDL where marked" "#include <SDL.h>" engine/platform "" ON TRUE "")

# Configures a tree of header-only modules declared by `decls` with the project's helpers.
function(configure_modules what decls want_ok want_text)
  string(REPLACE " " "_" _dir "${WORK}/${what}")
  foreach(m engine/a engine/b engine/c)
    file(WRITE "${_dir}/${m}/a.hpp" "#pragma once\n")
  endforeach()
  file(MAKE_DIRECTORY "${_dir}/cmake")
  file(COPY "${REPO}/cmake/check_includes.cmake" DESTINATION "${_dir}/cmake")
  file(WRITE "${_dir}/CMakeLists.txt"
       "cmake_minimum_required(VERSION 3.25)\nproject(modules NONE)\n"
       "include(\"${REPO}/cmake/lanefall.cmake\")\n${decls}\nlf_check_module_cycles()\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${_dir}" -B "${_dir}/build"
                  RESULT_VARIABLE _r OUTPUT_VARIABLE _o ERROR_VARIABLE _e)
  expect("${what}" "${_r}" "${_o}${_e}" ${want_ok} "${want_text}")
  set(_failures "${_failures}" PARENT_SCOPE)
endfunction()

configure_modules("a chain" "lf_module(engine/a USES engine/b)\nlf_module(engine/b USES engine/c)\nlf_module(engine/c)"
                  TRUE "")
configure_modules("a cycle of three" "lf_module(engine/a USES engine/b)\nlf_module(engine/b USES engine/c)\nlf_module(engine/c USES engine/a)"
                  FALSE "cycle: engine/a -> engine/b -> engine/c -> engine/a")
configure_modules("an unknown module" "lf_module(engine/a USES engine/nowhere)"
                  FALSE "engine/a uses engine/nowhere, which is not a module")

if(_failures)
  message(FATAL_ERROR "module rules:${_failures}")
endif()
