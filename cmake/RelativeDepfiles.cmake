# Every build step with a dependency file names the clone's and the build's files there relative to the build.
# Ninja reads a dependency file's paths only up to a character such as a quote or an ampersand; a path cut there
# names nothing, and every step would run again in each build of a clone whose folder holds one.
function(ambrellis_shell_quote out text)
  string(REPLACE "'" "'\\''" text "${text}")
  set(${out} "'${text}'" PARENT_SCOPE)
endfunction()

function(ambrellis_relative_depfiles)
  if(NOT CMAKE_GENERATOR MATCHES "Ninja")
    return()
  endif()
  set(launcher "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/relative-depfiles" "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}")
  # The compiler's launcher is a list CMake quotes itself; the custom commands' is one text for the shell.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher} ${CMAKE_CXX_COMPILER_LAUNCHER} PARENT_SCOPE)
  set(custom)
  foreach(part IN LISTS launcher)
    ambrellis_shell_quote(quoted "${part}")
    string(APPEND custom " ${quoted}")
  endforeach()
  set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM "${custom}")
endfunction()
