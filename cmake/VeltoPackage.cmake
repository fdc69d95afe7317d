# One static library per package of the application library, and one test program per package.
#
#   velto_package(NAME name [CORE] DEPS targets...)
#
# Sources are every .cpp/.h under the package's src/; tests are every .cpp under test/.
# CORE marks a package without screens: it and its tests are also built for the sanitizer run
# (VELTO_CORE_ONLY), which builds nothing else.

set(VELTO_APP_ROOT ${CMAKE_SOURCE_DIR}/app)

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

function(velto_package)
  cmake_parse_arguments(P "CORE" "NAME" "DEPS;TEST_DEPS" ${ARGN})
  if(VELTO_CORE_ONLY AND NOT P_CORE)
    return()
  endif()
  set(target velto_${P_NAME})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.h)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${VELTO_APP_ROOT})
  target_link_libraries(${target} PUBLIC ${P_DEPS})
  velto_rerun_moc_on_new_files(${target} "${sources}")
  velto_precompile(${target})
  set_property(GLOBAL APPEND PROPERTY VELTO_PACKAGES ${target})

  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/test/*.h)
  if(tests)
    set(test_target ${P_NAME}_tests)
    add_executable(${test_target} ${tests})
    target_include_directories(${test_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/test ${CMAKE_SOURCE_DIR})
    target_link_libraries(${test_target} PRIVATE ${target} ${P_TEST_DEPS} velto_test_main)
    velto_rerun_moc_on_new_files(${test_target} "${tests}")
    velto_precompile(${test_target})
    gtest_discover_tests(${test_target}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS ${P_NAME} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
