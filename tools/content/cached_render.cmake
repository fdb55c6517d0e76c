# Runs one content command, or copies its outputs from the content cache when the same sources
# made them before. The key is a hash of LABEL and of every file in KEYS (the command's own input
# and the tools' sources), never of paths, so any build tree or worktree shares the cache.
#   -DCACHE=dir (empty: no cache) -DLABEL=text -DKEYS=a;b -DOUTPUTS=o1;o2 -DCOMMAND=prog;args
string(REPLACE "|" ";" COMMAND "${COMMAND}")
set(_hashes "slots by position;${LABEL}")
foreach(_k ${KEYS})
  file(SHA256 "${_k}" _h)
  string(APPEND _hashes ";${_h}")
endforeach()
string(SHA256 _key "${_hashes}")

if(CACHE)
  set(_slot "${CACHE}/${_key}")
  # Kept by position in OUTPUTS: two outputs may share a name (music/x.ogg, previews/x.ogg).
  list(LENGTH OUTPUTS _n)
  math(EXPR _last "${_n} - 1")
  set(_hit TRUE)
  foreach(_i RANGE ${_last})
    if(NOT EXISTS "${_slot}/${_i}")
      set(_hit FALSE)
    endif()
  endforeach()
  if(_hit)
    foreach(_i RANGE ${_last})
      list(GET OUTPUTS ${_i} _o)
      get_filename_component(_parent "${_o}" DIRECTORY)
      file(MAKE_DIRECTORY "${_parent}")
      file(COPY_FILE "${_slot}/${_i}" "${_o}")
    endforeach()
    message(STATUS "${LABEL}: from the content cache")
    return()
  endif()
endif()

execute_process(COMMAND ${COMMAND} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "${LABEL}: the command failed (${_rc})")
endif()

if(CACHE)
  # Filled beside the slot and renamed into place, so a half-filled slot is never read.
  string(RANDOM LENGTH 8 _tag)
  set(_tmp "${CACHE}/.${_key}.${_tag}")
  file(MAKE_DIRECTORY "${_tmp}")
  foreach(_i RANGE ${_last})
    list(GET OUTPUTS ${_i} _o)
    file(COPY_FILE "${_o}" "${_tmp}/${_i}")
  endforeach()
  file(RENAME "${_tmp}" "${_slot}" RESULT _moved)
  if(NOT _moved EQUAL 0)
    file(REMOVE_RECURSE "${_tmp}")  # another build filled it meanwhile
  endif()
endif()
