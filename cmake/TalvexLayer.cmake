# talvex_warnings(target): the warning flags of our own code.
function(talvex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(TALVEX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# talvex_layer(name [EXCLUDE <sub-folders...>] DEPS <targets...>): one static library per layer folder, built
# from every .cpp in it (sub-folders included, except those named by EXCLUDE, which build targets of their
# own). A layer without sources yet is an interface library, so higher layers can already name it.
# The layer's folder is on the include path: a header in a sub-folder is included by its path from
# there ("logging/kwLogTree.h"), so no sub-folder is added to the include path.
function(talvex_layer name)
  cmake_parse_arguments(L "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(dir IN LISTS L_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
    list(FILTER hdrs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs} ${hdrs})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ${L_DEPS})
    talvex_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# talvex_test(layer DEPS <targets...>): one GoogleTest executable per layer from tests/<layer>/*.cpp.
# A test program over the tests of a folder of tests/ (its subfolders too, but those named in EXCLUDE, which
# are programs of their own): talvex_test(<name> [FOLDER <folder>] [EXCLUDE <subfolder>...] [SOURCES <file>...]
# DEPS ...). The program is test_<name>; the folder is <name> unless given.
function(talvex_test layer)
  cmake_parse_arguments(T "" "FOLDER" "DEPS;EXCLUDE;SOURCES" ${ARGN})
  if(NOT T_FOLDER)
    set(T_FOLDER ${layer})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${T_FOLDER}/*.cpp)
  foreach(sub ${T_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "/${T_FOLDER}/${sub}/")
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${layer} ${srcs} ${T_SOURCES})
  target_link_libraries(test_${layer} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock talvex_testsupport Qt6::Test)
  target_compile_definitions(test_${layer} PRIVATE TALVEX_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
  talvex_warnings(test_${layer})
  # One ctest entry per program: every test process pays for sanitizer and Qt start-up, so a program's
  # tests share one process (GoogleTest still reports each failing test by name).
  add_test(NAME test_${layer} COMMAND test_${layer} --gtest_brief=1)
  set_tests_properties(test_${layer} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
