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
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 300)
endfunction()

# calvora_program(NAME SOURCES ... LIBS ... DEPS ...)
# The objects of every library in LIBS go into the program whole, so flag
# definitions in units nothing references still reach the command line.
# The outside libraries those libraries link (their DEPS that are not our
# own libraries) are linked too; DEPS adds more.
function(calvora_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;DEPS" ${ARGN})
  set(objects "")
  set(outside "")
  foreach(lib IN LISTS A_LIBS)
    list(APPEND objects $<TARGET_OBJECTS:${lib}>)
    get_target_property(lib_deps ${lib} LINK_LIBRARIES)
    if(lib_deps)
      foreach(dep IN LISTS lib_deps)
        if(NOT dep MATCHES "^calvora_")
          list(APPEND outside ${dep})
        endif()
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES outside)
  add_executable(${name} ${A_SOURCES} ${objects})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${A_DEPS} ${outside})
endfunction()

# calvora_folder(NAME [SUBFOLDERS dir...] DEPS ... TEST_DEPS ...)
# The library of the calling folder: every *.cc of the folder and of the
# SUBFOLDERS named (not below them) except *_test.cc; those form the
# folder's test executable NAME_tests.
function(calvora_folder name)
  cmake_parse_arguments(A "" "" "SUBFOLDERS;DEPS;TEST_DEPS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  foreach(dir IN LISTS A_SUBFOLDERS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cc)
  endforeach()
  file(GLOB all CONFIGURE_DEPENDS ${patterns})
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
