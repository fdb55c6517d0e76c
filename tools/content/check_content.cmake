# Fails with a clear message when a reused content folder is missing or older than its inputs.
if(NOT EXISTS "${DIR}/.rendered")
  message(FATAL_ERROR "No rendered content in ${DIR}: build the tree that owns it first (cmake --build build)")
endif()
foreach(_in ${INPUTS})
  if("${_in}" IS_NEWER_THAN "${DIR}/.rendered")
    message(FATAL_ERROR "Content in ${DIR} is older than ${_in}: build the tree that owns it first (cmake --build build)")
  endif()
endforeach()
