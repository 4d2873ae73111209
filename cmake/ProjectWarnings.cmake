# Per-target warnings, so third-party code keeps its own flags.
option(QUELVAR_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

function(quelvar_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # The lock annotations of common/ThreadSafety.h are checked, always as
    # errors: a datum read without its mutex is a race, not a style point.
    # Other compilers (the Windows edition's mingw g++) see no annotations.
    target_compile_options(${target} PRIVATE -Wthread-safety -Werror=thread-safety)
  endif()
  if(QUELVAR_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One static library per folder of src/: every .cpp of the folder (not of its
# subfolders) belongs to it, so adding a unit needs no edit here.
function(quelvar_layer target folder)
  file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp")
  if(NOT sources)
    # A layer still without units builds as an empty library.
    set(sources "${PROJECT_BINARY_DIR}/empty_${target}.cpp")
    file(WRITE "${sources}" "")
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  quelvar_set_warnings(${target})
  quelvar_harden(${target})
endfunction()

# One test executable per folder of tests/, registered with CTest.
function(quelvar_tests target folder)
  file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${folder}/*_test.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARGN} quelvar_testsupport GTest::gtest_main GTest::gmock)
  quelvar_set_warnings(${target})
  if(CMAKE_CROSSCOMPILING)
    # Suites that need what the Windows edition lacks are built, not run.
    if(target IN_LIST QUELVAR_SUITES_NOT_RUN_ON_WINDOWS)
      return()
    endif()
    # Under Wine every process start costs; one test per executable keeps the
    # Windows suite fast (gtest still reports each case in the output).
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
      ENVIRONMENT "QUELVAR_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
      ENVIRONMENT_MODIFICATION "QUELVAR_EXE=set:$<TARGET_FILE:quelvar>")
  else()
    # Two properties of one value each: the discovery script would split a
    # list value into separate arguments.
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QUELVAR_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                 ENVIRONMENT_MODIFICATION "QUELVAR_EXE=set:$<TARGET_FILE:quelvar>")
  endif()
endfunction()
