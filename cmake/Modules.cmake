# The files of folder `dir` (relative to the current source folder) whose names match `pattern`. The
# folder's path is taken as it is: brackets, asterisks or question marks in the clone's path are no
# pattern of the glob.
function(ambrellis_glob out dir pattern)
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT dir STREQUAL ".")
    string(APPEND folder "/${dir}")
  endif()
  string(REGEX REPLACE "([][*?])" "[\\1]" folder "${folder}")
  file(GLOB found CONFIGURE_DEPENDS "${folder}/${pattern}")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# One library per source folder: every .cpp in the folder (and in the folders named after MORE)
# belongs to it, so a new file needs no CMake edit. A folder with headers only becomes an interface
# library.
function(ambrellis_module target dir)
  cmake_parse_arguments(M "" "" "DEPS;MORE" ${ARGN})
  set(sources)
  set(headers)
  foreach(d ${dir} ${M_MORE})
    ambrellis_glob(s ${d} *.cpp)
    ambrellis_glob(h ${d} *.h)
    list(APPEND sources ${s})
    list(APPEND headers ${h})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${M_DEPS})
  else()
    add_library(${target} INTERFACE ${headers})
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${M_DEPS})
  endif()
endfunction()

# One test program per test folder (with the folders named after MORE), run headless through CTest.
function(ambrellis_tests target dir)
  cmake_parse_arguments(T "" "" "DEPS;MORE" ${ARGN})
  set(sources)
  foreach(d ${dir} ${T_MORE})
    ambrellis_glob(s ${d} *.cpp)
    list(APPEND sources ${s})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE amb_testsupport ${T_DEPS})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
