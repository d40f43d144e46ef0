# calvora_library(NAME SOURCES ... DEPS ...)
# A static library of one subsystem folder. Every such library is linked
# whole into the programs (see calvora_program), so flag definitions in
# units nothing references still reach the command line.
function(calvora_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# calvora_tests(NAME SOURCES ... DEPS ...)
# One GoogleTest executable per folder, registered with CTest.
function(calvora_tests name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# calvora_program(NAME SOURCES ... LIBS ... DEPS ...)
# The objects of every library in LIBS go into the program whole, so flag
# definitions in units nothing references still reach the command line.
# DEPS are the outside libraries they need.
function(calvora_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;DEPS" ${ARGN})
  set(objects "")
  foreach(lib IN LISTS A_LIBS)
    list(APPEND objects $<TARGET_OBJECTS:${lib}>)
  endforeach()
  add_executable(${name} ${A_SOURCES} ${objects})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
endfunction()

# calvora_folder(NAME DEPS ... TEST_DEPS ...)
# The library of the calling folder: every *.cc of the folder (not below it)
# except *_test.cc; those form the folder's test executable NAME_tests.
function(calvora_folder name)
  cmake_parse_arguments(A "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  set(srcs "")
  set(tests "")
  foreach(f IN LISTS all)
    if(f MATCHES "_test\\.cc$")
      list(APPEND tests ${f})
    else()
      list(APPEND srcs ${f})
    endif()
  endforeach()
  if(NOT srcs)
    # A folder whose code has not landed yet still gives a target to depend on.
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cc)
  endif()
  calvora_library(${name} SOURCES ${srcs} DEPS ${A_DEPS})
  if(tests)
    calvora_tests(${name}_tests SOURCES ${tests} DEPS ${name} ${A_TEST_DEPS})
  endif()
endfunction()
