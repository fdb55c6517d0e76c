# Fails when a text marked in the game's sources has no English entry in po/en.po, and when a
# Chinese text on a source line is not marked at all (so it could never be translated).
file(GLOB_RECURSE _sources ${SOURCE}/game/*.cpp ${SOURCE}/game/*.hpp)
execute_process(
  COMMAND ${XGETTEXT} -C --from-code=UTF-8 -k -ktr -ktrf -kN_ --no-location
          -o ${OUT}/lanefall.pot ${_sources}
  RESULT_VARIABLE _x ERROR_VARIABLE _xerr)
if(NOT _x EQUAL 0)
  message(FATAL_ERROR "xgettext failed: ${_xerr}")
endif()
execute_process(COMMAND ${MSGCMP} ${SOURCE}/po/en.po ${OUT}/lanefall.pot
  RESULT_VARIABLE _c ERROR_VARIABLE _cerr)
if(NOT _c EQUAL 0)
  message(FATAL_ERROR "po/en.po lacks English for texts the game shows:\n${_cerr}")
endif()

# A Chinese string literal outside tr(), trf() and N_() is a text no catalogue can reach. Screen
# ids and the credits' JSON (translated where shown) are not texts of this kind. grep finds the
# quoted runs with a CJK ideograph (UTF-8 E4..E9 and two continuation bytes) byte by byte.
execute_process(
  COMMAND env LC_ALL=C grep -rnP "\"[^\"]*[\\xe4-\\xe9][\\x80-\\xbf]{2}" ${SOURCE}/game
          --include=*.cpp --include=*.hpp
  OUTPUT_VARIABLE _found RESULT_VARIABLE _g)
string(REPLACE ";" "\\;" _found "${_found}")
string(REPLACE "\n" ";" _found "${_found}")
set(_unmarked "")
foreach(line IN LISTS _found)
  if(line STREQUAL "" OR line MATCHES "screen_ids.hpp:" OR line MATCHES "credits.inc:")
    continue()
  endif()
  if(line MATCHES ":[0-9]+:[ \t]*//" OR line MATCHES "(tr|trf|N_)\\(\"" OR line MATCHES "// shown as is")
    continue()
  endif()
  string(REPLACE "${SOURCE}/" "" line "${line}")
  string(APPEND _unmarked "\n  ${line}")
endforeach()
if(_unmarked)
  message(FATAL_ERROR "Chinese texts not marked for translation (wrap them in tr()):${_unmarked}")
endif()
