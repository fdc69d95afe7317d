# One static library per package of the application library, and one test program per package.
#
#   velto_package(NAME name [CORE] [DIR sub] [EXCLUDE subs...] DEPS targets...)
#
# Sources are every .cpp/.h under the package's src/; tests are every .cpp under test/. A folder
# that holds two packages (the services and their screens) gives the second its own sub-folder of
# src/ and test/ as DIR, and the first leaves those sub-folders out with EXCLUDE.
# CORE marks a package without screens: it and its tests are also built for the sanitizer run
# (VELTO_CORE_ONLY), which builds nothing else. A package library and a test program of more
# than one file compile their files in batches (velto_batch_library_files and
# velto_batch_test_files below) unless VELTO_BATCH_SOURCES or VELTO_BATCH_TESTS is off.

set(VELTO_APP_ROOT ${CMAKE_SOURCE_DIR}/app)
include(${CMAKE_CURRENT_LIST_DIR}/unbatched_sources.cmake)
# Seconds a test program may take to list its tests. A sanitizer build on a busy machine needs
# more than CMake's default of 5, and a listing that runs out fails the whole run.
set(VELTO_TEST_DISCOVERY_TIMEOUT 120)

# Ninja's moc step only knows the headers it saw last time, so a header added to a package
# (a new file, or one merged in) would go without moc. When a target's list of files changes,
# its moc time stamp is removed at configure time, so moc runs again.
function(velto_rerun_moc_on_new_files target files)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_files.txt)
  string(JOIN "\n" content ${files})
  set(old_content "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old_content)
  endif()
  if(NOT old_content STREQUAL content)
    file(WRITE ${list_file} "${content}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# Precompiles the heavy headers for a target (those of the libraries it links). Named through
# the include path, not by its full path, so the generated header is the same in every clone
# and ccache can share the compiled header between them.
function(velto_precompile target)
  if(NOT VELTO_PRECOMPILE)
    return()
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake)
  target_precompile_headers(${target} PRIVATE <precompiled.hxx>)
endfunction()

# Test programs are compiled without optimisation: they are built far more often than they
# run hot, and the code they test comes optimised from the package libraries. Half of a test
# file's compile time otherwise goes to optimising fixtures and assertions. Their debug info is
# line tables only (-g1): backtraces in gdb and the sanitizers' reports keep their files and
# lines, while the type and variable info of every fixture and assertion, a quarter of their
# objects, is left out.
function(velto_test_program target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O0> -g1)
endfunction()

# Turns on batches for a target: `size` of its files compiled as one. Each file alone spends
# most of its time on the headers it shares with the others and on the same templates (JSON,
# coroutine tasks, Qt's containers), instantiated once per file; a batch does that once. The
# files of one target must then share no name at file scope (anonymous namespaces included): a
# file that clashes with another of its target is listed in cmake/unbatched_sources.cmake and
# compiled on its own. A batch that fails on such a clash says so, through
# scripts/batch_compile, and names the two files and the list. A batch step's object is named
# after the batch: scripts/build_figures lists its files. A class in an anonymous namespace is
# in an included file in a batch, which GCC's subobject-linkage warning mistakes for a header.
function(velto_batch_files target size)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
    if(relative IN_LIST VELTO_UNBATCHED_SOURCES)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  if(NOT CMAKE_HOST_WIN32)
    get_target_property(launcher ${target} CXX_COMPILER_LAUNCHER)
    if(NOT launcher)
      set(launcher "")
    endif()
    set_target_properties(${target} PROPERTIES
      CXX_COMPILER_LAUNCHER "${CMAKE_SOURCE_DIR}/scripts/batch_compile;${launcher}")
  endif()
endfunction()

# A test batch of 24 takes up to about 2 GB to compile (1.8 GB in the sanitizer build's largest):
# no more of them run at once than there are 3 GB of memory, so that a build with a job for
# each core does not have its compilers killed for memory.
cmake_host_system_information(RESULT velto_memory_mb QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR velto_test_batch_jobs "${velto_memory_mb} / 3000")
if(velto_test_batch_jobs LESS 1)
  set(velto_test_batch_jobs 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS velto_test_batches=${velto_test_batch_jobs})

# A test program's files in batches of 24 (or of the size given). Unoptimised, a test file's
# compile is nearly all headers (GoogleTest, Qt Widgets, the fixtures) and the templates they
# bring: a batch of 24 costs about as much as one of 6. A file inside namespace velto names
# GoogleTest's namespace as `::testing`, since another file's `velto::testing` would hide it;
# GoogleTest's own headers come first in each batch, before any file's `using namespace`
# could make its inner `testing::` ambiguous. Configuring with VELTO_BATCH_TESTS off compiles
# every file on its own, which shows a file that builds only beside the others of its batch.
function(velto_batch_test_files target)
  if(NOT VELTO_BATCH_TESTS)
    return()
  endif()
  set(size 24)
  if(ARGC GREATER 1)
    set(size ${ARGV1})
  endif()
  velto_batch_files(${target} ${size})
  set_target_properties(${target} PROPERTIES JOB_POOL_COMPILE velto_test_batches)
  get_target_property(libraries ${target} LINK_LIBRARIES)
  if("velto_test_main" IN_LIST libraries)
    set_target_properties(${target} PROPERTIES UNITY_BUILD_CODE_BEFORE_INCLUDE "#include <gmock/gmock.h>")
  endif()
endfunction()

# A package library's files in batches, about a third of the time of its files one by one.
# Configuring with VELTO_BATCH_SOURCES off compiles every file on its own, which shows a file
# that builds only beside the others of its batch (a missing include); the sanitizer build of
# scripts/test does.
function(velto_batch_library_files target)
  if(VELTO_BATCH_SOURCES)
    velto_batch_files(${target} 6)
  endif()
endfunction()

function(velto_package)
  cmake_parse_arguments(P "CORE" "NAME;DIR" "EXCLUDE;DEPS;TEST_DEPS" ${ARGN})
  if(VELTO_CORE_ONLY AND NOT P_CORE)
    return()
  endif()
  set(target velto_${P_NAME})
  set(src_dir ${CMAKE_CURRENT_SOURCE_DIR}/src)
  set(test_dir ${CMAKE_CURRENT_SOURCE_DIR}/test)
  if(P_DIR)
    set(src_dir ${src_dir}/${P_DIR})
    set(test_dir ${test_dir}/${P_DIR})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${src_dir}/*.cpp ${src_dir}/*.h)
  foreach(excluded IN LISTS P_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/src/${excluded}/")
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${VELTO_APP_ROOT})
  target_link_libraries(${target} PUBLIC ${P_DEPS})
  velto_rerun_moc_on_new_files(${target} "${sources}")
  velto_precompile(${target})
  velto_batch_library_files(${target})
  set_property(GLOBAL APPEND PROPERTY VELTO_PACKAGES ${target})

  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${test_dir}/*.cpp ${test_dir}/*.h)
  foreach(excluded IN LISTS P_EXCLUDE)
    list(FILTER tests EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/test/${excluded}/")
  endforeach()
  if(tests)
    set(test_target ${P_NAME}_tests)
    add_executable(${test_target} ${tests})
    target_include_directories(${test_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/test ${test_dir} ${CMAKE_SOURCE_DIR})
    target_link_libraries(${test_target} PRIVATE ${target} ${P_TEST_DEPS} velto_test_main)
    velto_rerun_moc_on_new_files(${test_target} "${tests}")
    velto_precompile(${test_target})
    velto_test_program(${test_target})
    set(test_files ${tests})
    list(FILTER test_files INCLUDE REGEX "\\.cpp$")
    list(LENGTH test_files test_file_count)
    if(test_file_count GREATER 1)
      velto_batch_test_files(${test_target})
    endif()
    gtest_discover_tests(${test_target}
      DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${VELTO_TEST_DISCOVERY_TIMEOUT}
      PROPERTIES LABELS ${P_NAME} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
