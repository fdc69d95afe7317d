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
# CTest starts the costliest tests first once it has timed a run of them; a fresh build has no
# such record, and the tests that take a minute or so (the speech model, driver processes, the
# window tests, the gallery) started last and held up the end of the run. They are given this
# cost, so that they start first.
set(VELTO_LONG_TEST_COST 60)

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

# Every target of the build in `dir` and the folders below it.
function(velto_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    velto_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Whether `target` links `wanted`, itself or through what it links; remembered per target.
function(velto_links target wanted out)
  get_property(known GLOBAL PROPERTY VELTO_LINKS_${wanted}_${target} SET)
  if(known)
    get_property(result GLOBAL PROPERTY VELTO_LINKS_${wanted}_${target})
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY VELTO_LINKS_${wanted}_${target} OFF)
  set(result OFF)
  get_target_property(type ${target} TYPE)
  set(libraries "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(libraries ${target} LINK_LIBRARIES)
  endif()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  foreach(library IN LISTS libraries interface)
    # $<LINK_LIBRARY:feature,name> and $<LINK_ONLY:name> name the library after their comma or colon.
    string(REGEX REPLACE "^\\$<[A-Z_]+:([^,>]*,)?([^>]*)>$" "\\2" library "${library}")
    if(library STREQUAL wanted)
      set(result ON)
      break()
    endif()
    if(TARGET ${library})
      velto_links(${library} ${wanted} below)
      if(below)
        set(result ON)
        break()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY VELTO_LINKS_${wanted}_${target} ${result})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# A target whose files are not batched compiles the moc output of all its headers as one file of
# its own (a batched target, in its last batch); when none of its headers declares a QObject or
# gadget the file is empty and takes a tenth of a second, while loading a precompiled header would
# take a second or more. Such a file compiles without one.
# A header that gains a Q_OBJECT later is still compiled, only without the precompiled header
# until the next configure.
function(velto_skip_precompiled_in_empty_moc target)
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT automoc)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.(h|hpp)$")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
      file(STRINGS ${source} meta_objects REGEX "Q_(OBJECT|GADGET|NAMESPACE)" LIMIT_COUNT 1)
      if(meta_objects)
        return()
      endif()
    endif()
  endforeach()
  get_target_property(binary_dir ${target} BINARY_DIR)
  set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Precompiled headers: the headers of Qt, QCoro, nlohmann and GoogleTest that most files
# include are compiled once for the whole build instead of once per compile step. Two serve every
# target, one for the optimised code (cmake/precompiled.hxx) and one for the unoptimised test code
# of velto_test_program (cmake/precompiled_tests.hxx); each is made by a small target of its own
# and reused by every target of its kind, since one per target would cost its making and a few
# hundred megabytes each time. They are named through the include path, not by their full paths,
# so the generated header is the same in every clone and ccache can share the compiled header
# between them. GCC takes a precompiled header only where a compile's defines agree with those
# it was made with, except for defines its headers never look at: Qt's headers outside QtTest
# never look at the QT_*_LIB defines that differ from target to target, while QtTest's do (and at
# the per-target QT_TESTCASE_BUILDDIR), so QtTest stays out. A file whose own includes fall short
# builds here anyway; configuring with VELTO_PRECOMPILE and the batches off shows it. Called once all targets exist: every compiled target that links Qt gets the header of
# its kind. Unoptimised code that does not link GoogleTest, whose define the tests' header was
# made with, compiles without one.
function(velto_precompile_targets)
  if(NOT VELTO_PRECOMPILE)
    return()
  endif()
  velto_targets_below(${CMAKE_SOURCE_DIR} targets)
  set(anchor ${CMAKE_BINARY_DIR}/precompiled_anchor.cpp)
  file(WRITE ${anchor} "// The precompiled headers' own targets need a source; it holds no code.\n")
  # A header made with a define that a target lacks cannot serve it, so the headers' targets
  # take only the defines every target of their kind has (Qt Core's, and GoogleTest's for the
  # tests) and the other libraries' include paths without their defines.
  add_library(velto_precompiled STATIC ${anchor})
  target_link_libraries(velto_precompiled PRIVATE Qt6::Core)
  add_library(velto_precompiled_tests STATIC ${anchor})
  target_link_libraries(velto_precompiled_tests PRIVATE Qt6::Core GTest::gmock)
  velto_test_program(velto_precompiled_tests)
  target_precompile_headers(velto_precompiled PRIVATE <precompiled.hxx>)
  target_precompile_headers(velto_precompiled_tests PRIVATE <precompiled_tests.hxx>)
  foreach(host velto_precompiled velto_precompiled_tests)
    set_target_properties(${host} PROPERTIES AUTOMOC OFF)
    target_include_directories(${host} PRIVATE ${CMAKE_SOURCE_DIR}/cmake)
    foreach(library Qt6::Widgets Qt6::Network QCoro6::Core QCoro6::Network nlohmann_json::nlohmann_json)
      target_include_directories(${host} SYSTEM PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
  endforeach()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(imported OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    velto_links(${target} Qt6::Core with_qt)
    # A target that turns parts of Qt's headers off (QT_NO_KEYWORDS beside GStreamer) reads them
    # otherwise than the header was made.
    get_target_property(definitions ${target} COMPILE_DEFINITIONS)
    if(NOT with_qt OR definitions MATCHES "QT_NO_")
      continue()
    endif()
    # The header's own include is found here when a compile reads it as text (ccache's
    # preprocessor mode) rather than taking the precompiled form.
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake)
    velto_skip_precompiled_in_empty_moc(${target})
    get_target_property(unoptimised ${target} VELTO_UNOPTIMISED)
    if(unoptimised)
      velto_links(${target} GTest::gtest with_gtest)
      if(with_gtest)
        target_precompile_headers(${target} REUSE_FROM velto_precompiled_tests)
      endif()
    else()
      target_precompile_headers(${target} REUSE_FROM velto_precompiled)
    endif()
  endforeach()
endfunction()

# moc reads every header a header includes, for the macros that matter to it (Qt's
# Q_MOC_INCLUDE among them), and AUTOMOC gives it the compiler's own include folders as well:
# two thirds of its time went to the C++ library's and the system's headers, which hold none of
# those macros. Each target's moc runs through a small script that leaves those folders out;
# Qt's, QCoro's and the targets' own stay. Called once all targets exist.
function(velto_moc_without_system_headers)
  if(CMAKE_CROSSCOMPILING OR CMAKE_HOST_WIN32)
    return()
  endif()
  set(skipped "")
  foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    list(APPEND skipped "-I${dir}")
  endforeach()
  string(JOIN " | " skipped ${skipped})
  get_target_property(moc Qt6::moc LOCATION)
  set(script ${CMAKE_BINARY_DIR}/moc_without_system_headers)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/moc_without_system_headers.in ${script} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  velto_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${script})
    endif()
  endforeach()
endfunction()

# `target` runs the programs (or loads the library) named after it: building it builds them too.
# Only its link waits for them; with add_dependencies, none of its files began to compile before
# they and every library they link were built, and its batches were among the last of a build.
function(velto_runs target)
  foreach(program IN LISTS ARGN)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${program}>)
  endforeach()
endfunction()

# Test programs are compiled without optimisation: they are built far more often than they
# run hot, and the code they test comes optimised from the package libraries. Half of a test
# file's compile time otherwise goes to optimising fixtures and assertions. Their debug info is
# line tables only (-g1): backtraces in gdb and the sanitizers' reports keep their files and
# lines, while the type and variable info of every fixture and assertion, a quarter of their
# objects, is left out.
function(velto_test_program target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O0> -g1)
  set_target_properties(${target} PROPERTIES VELTO_UNOPTIMISED ON)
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
  # The moc output of the target's headers joins its last batch instead of compiling on its own:
  # alone, each of those files loaded the precompiled header and read again the headers its
  # batch had read (about 3 % of the build). The wrapper names the output relative to itself,
  # the same in every checkout.
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(mocs ${binary_dir}/${target}_mocs/mocs.cpp)
    file(CONFIGURE OUTPUT ${mocs} CONTENT "#include \"../${target}_autogen/mocs_compilation.cpp\"\n")
    target_sources(${target} PRIVATE ${mocs})
    set_source_files_properties(${mocs} TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOGEN ON)
    set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
      TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  endif()
  if(NOT CMAKE_HOST_WIN32)
    get_target_property(launcher ${target} CXX_COMPILER_LAUNCHER)
    if(NOT launcher)
      set(launcher "")
    endif()
    set_target_properties(${target} PROPERTIES
      CXX_COMPILER_LAUNCHER "${CMAKE_SOURCE_DIR}/scripts/batch_compile;${launcher}")
  endif()
endfunction()

# A test batch of 24 takes up to about 2.3 GB to compile (2.6 GB in the sanitizer build's largest):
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
  # As many batches as the size asks for, but of even sizes: 27 files make batches of 14 and 13,
  # not of 24 and 3. The batches cost about the same in all, and the longest, which a build can
  # end waiting for, is shorter.
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources files)
  if(files GREATER size)
    math(EXPR batches "(${files} + ${size} - 1) / ${size}")
    math(EXPR size "(${files} + ${batches} - 1) / ${batches}")
  endif()
  velto_batch_files(${target} ${size})
  set_target_properties(${target} PROPERTIES JOB_POOL_COMPILE velto_test_batches)
  get_target_property(libraries ${target} LINK_LIBRARIES)
  if("velto_test_main" IN_LIST libraries)
    set_target_properties(${target} PROPERTIES UNITY_BUILD_CODE_BEFORE_INCLUDE "#include <gmock/gmock.h>")
  endif()
endfunction()

# A package library's files in batches, about a third of the time of its files one by one. At
# -O2 a batch still spends most of its time on what its files share (the same JSON, coroutine
# and container templates, instantiated and optimised once per batch): 12 to a batch cost about
# 12 % less than 6, its largest compile taking 1.3 GB. A build at another size misses the
# compiler cache of those at 12. Configuring with VELTO_BATCH_SOURCES off compiles every file on
# its own, which shows a file that builds only beside the others of its batch (a missing
# include).
set(VELTO_LIBRARY_BATCH_SIZE 12 CACHE STRING "Files of a package library compiled as one batch")
function(velto_batch_library_files target)
  if(VELTO_BATCH_SOURCES)
    velto_batch_files(${target} ${VELTO_LIBRARY_BATCH_SIZE})
  endif()
endfunction()

# A package: the library velto_NAME from the package's src/ (or src/DIR), without the folders
# EXCLUDE names, linking DEPS; and, when there are tests, the program NAME_tests from test/ (or
# test/DIR), linking TEST_DEPS as well. CORE packages are also built for the sanitizer run;
# LONG_TESTS gives the program's tests VELTO_LONG_TEST_COST, so that they start first.
function(velto_package)
  cmake_parse_arguments(P "CORE;LONG_TESTS" "NAME;DIR" "EXCLUDE;DEPS;TEST_DEPS" ${ARGN})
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
    velto_test_program(${test_target})
    set(test_files ${tests})
    list(FILTER test_files INCLUDE REGEX "\\.cpp$")
    list(LENGTH test_files test_file_count)
    if(test_file_count GREATER 1)
      velto_batch_test_files(${test_target})
    endif()
    set(cost 0)
    if(P_LONG_TESTS)
      set(cost ${VELTO_LONG_TEST_COST})
    endif()
    gtest_discover_tests(${test_target}
      DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${VELTO_TEST_DISCOVERY_TIMEOUT}
      PROPERTIES LABELS ${P_NAME} ENVIRONMENT "QT_QPA_PLATFORM=offscreen" COST ${cost})
  endif()
endfunction()
