# The standard library's, the framework's and the test library's headers make up
# most of what every file of this program parses; each target parses them once,
# into a precompiled header, instead of once per file (a third of the compile time
# of the core and its tests). Only released headers go in: a change to one of the
# program's own headers still recompiles only the files that include it.
option(SARNIK_PRECOMPILE_HEADERS "Precompile the standard library's and the framework's headers per target" ON)

set(SARNIK_PRECOMPILED_STANDARD_HEADERS
  algorithm array atomic chrono cmath cstdint cstring filesystem functional limits map memory
  mutex optional set span string string_view thread unordered_map unordered_set utility variant vector)

# sarnik_precompile_headers(target header...): the standard headers and the given ones
# (as in #include <...>) for the target's C++ files.
function(sarnik_precompile_headers target)
  if(NOT SARNIK_PRECOMPILE_HEADERS)
    return()
  endif()
  set(headers)
  foreach(header IN LISTS SARNIK_PRECOMPILED_STANDARD_HEADERS ARGN)
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:<${header}$<ANGLE-R>>")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
