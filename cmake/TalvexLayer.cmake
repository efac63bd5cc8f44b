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
# are programs of their own): talvex_test(<name> [FOLDER <folder>] [FILES <file>...] [EXCLUDE <subfolder or
# file>...] [SOURCES <file>...] DEPS ...). The program is test_<name>; the folder is <name> unless given. FILES
# takes only those files of the folder: a folder whose tests would run too long in one program gives some of its
# files to programs of their own, and its own program EXCLUDEs them. SHARDS <n> runs the program as n ctest
# entries, test_<name>_1 to _n, each a share of its tests (GoogleTest's sharding: every test runs in exactly one),
# where single tests of one file run long and ctest can run the shares side by side.
function(talvex_test layer)
  cmake_parse_arguments(T "" "FOLDER;SHARDS" "DEPS;EXCLUDE;FILES;SOURCES" ${ARGN})
  if(NOT T_FOLDER)
    set(T_FOLDER ${layer})
  endif()
  if(T_FILES)
    list(TRANSFORM T_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/${T_FOLDER}/ OUTPUT_VARIABLE srcs)
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${T_FOLDER}/*.cpp)
  endif()
  foreach(sub ${T_EXCLUDE})
    string(REPLACE "." "\\." sub "${sub}")
    list(FILTER srcs EXCLUDE REGEX "/${T_FOLDER}/${sub}(/|$)")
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
  if(NOT T_SHARDS)
    add_test(NAME test_${layer} COMMAND test_${layer} --gtest_brief=1)
    set_tests_properties(test_${layer} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    return()
  endif()
  foreach(shard RANGE 1 ${T_SHARDS})
    math(EXPR index "${shard} - 1")
    add_test(NAME test_${layer}_${shard} COMMAND test_${layer} --gtest_brief=1)
    set_tests_properties(test_${layer}_${shard} PROPERTIES ENVIRONMENT
                         "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()
