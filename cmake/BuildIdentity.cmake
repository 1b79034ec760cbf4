# Writes OUTPUT, the header Core/Platform/BuildInfo.cpp takes the build's
# identity from: the commit checked out at SOURCE_DIR, the date of that commit
# and whether the tree holds changes beside it; or that SOURCE_DIR is no git
# checkout. The build runs it every time; OUTPUT is only rewritten when the
# identity changes, so BuildInfo.cpp alone compiles again, and only then.
#   cmake -DSOURCE_DIR=<tree> -DOUTPUT=<header> -P BuildIdentity.cmake

find_program(SARNIK_GIT git)
set(checkout 0)
set(commit "")
set(date "")
set(changed 0)

# Sets `out` to what git prints and `out_failed` to whether it failed.
function(sarnik_git out)
  execute_process(COMMAND ${SARNIK_GIT} ${ARGN} WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE failed OUTPUT_VARIABLE text ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out} "${text}" PARENT_SCOPE)
  set(${out}_failed ${failed} PARENT_SCOPE)
endfunction()

if(SARNIK_GIT AND IS_DIRECTORY "${SOURCE_DIR}")
  # Only the tree's own checkout counts, not one it happens to lie in.
  sarnik_git(top rev-parse --show-toplevel)
  file(REAL_PATH "${SOURCE_DIR}" tree)
  if(NOT top_failed AND top)
    file(REAL_PATH "${top}" top)
    if(top STREQUAL tree)
      sarnik_git(commit rev-parse --short=8 --verify -q HEAD)
      sarnik_git(date log -1 --format=%cs HEAD)
    endif()
  endif()
  if(NOT commit_failed AND NOT date_failed AND commit MATCHES "^[0-9a-f]+$"
     AND date MATCHES "^[0-9]+-[0-9][0-9]-[0-9][0-9]$")
    set(checkout 1)
    # No optional locks: the build never takes the index from someone committing.
    # A status that cannot be read vouches for no clean tree.
    sarnik_git(status --no-optional-locks status --porcelain)
    if(status_failed OR NOT status STREQUAL "")
      set(changed 1)
    endif()
  else()
    set(commit "")
    set(date "")
  endif()
endif()

file(WRITE "${OUTPUT}.new"
  "// Made by cmake/BuildIdentity.cmake at every build; do not edit.\n"
  "#define SARNIK_GIT_CHECKOUT ${checkout}\n"
  "#define SARNIK_COMMIT_TEXT \"${commit}\"\n"
  "#define SARNIK_COMMIT_DATE_TEXT \"${date}\"\n"
  "#define SARNIK_TREE_CHANGED ${changed}\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
