# Dependencies of the Windows edition, cross-built with mingw-w64.
#
# - nlohmann/json and CLI11 are header-only: their folders are copied from the
#   host's Debian packages into the build, so only they are visible, not the
#   whole host /usr/include.
# - ODBC is the system's odbc32 (on Wine it forwards to the host's unixODBC).
# - SQLite is not part of this edition (Debian ships no Windows build of it);
#   the Windows edition reaches its databases through ODBC only.
# - GoogleTest is built from the sources that libgtest-dev installs.

set(quelvar_host_headers "${PROJECT_BINARY_DIR}/host-headers")
foreach(folder nlohmann CLI)
  if(NOT EXISTS "/usr/include/${folder}")
    message(FATAL_ERROR "/usr/include/${folder} missing: run scripts/install-deps.sh")
  endif()
  file(COPY "/usr/include/${folder}" DESTINATION "${quelvar_host_headers}")
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${quelvar_host_headers}")
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
set_target_properties(CLI11::CLI11 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${quelvar_host_headers}")

# Debian ships cpp-httplib only as a Linux library: the status page of this
# edition uses the system's HTTP Server API instead (src/health/windows/).
add_library(httplib::httplib INTERFACE IMPORTED GLOBAL)

add_library(ODBC::ODBC INTERFACE IMPORTED GLOBAL)
set_target_properties(ODBC::ODBC PROPERTIES INTERFACE_LINK_LIBRARIES "odbc32")

# The Windows APIs are used in their wide (UTF-16) form throughout.
add_compile_definitions(UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0601)

if(QUELVAR_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
endif()

# Built for Windows (so they keep compiling there) but not run under Wine:
# their fixtures build embedded SQLite databases (which this edition does not
# have) or run the Linux shell scripts of the demo workspace.
set(QUELVAR_SUITES_NOT_RUN_ON_WINDOWS
  quelvar_database_tests quelvar_e2e_tests quelvar_host_tests quelvar_staff_tests
  quelvar_collect_tests quelvar_health_tests)

# The event log's message table (src/health/windows/EventMessages.mc) as a
# resource of `target`: the event source names the executable as its message
# file. windmc writes the table, windres wraps it in an object that is linked
# in (windres preprocesses with the cross gcc, which Debian names -posix).
find_program(QUELVAR_WINDMC NAMES ${QUELVAR_MINGW_TRIPLE}-windmc REQUIRED)
find_program(QUELVAR_WINDRES NAMES ${QUELVAR_MINGW_TRIPLE}-windres REQUIRED)
function(quelvar_event_messages target)
  set(mc "${PROJECT_SOURCE_DIR}/src/health/windows/EventMessages.mc")
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}-event-messages")
  add_custom_command(OUTPUT "${dir}/EventMessages.o"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${dir}"
    COMMAND "${QUELVAR_WINDMC}" -h "${dir}" -r "${dir}" "${mc}"
    COMMAND "${QUELVAR_WINDRES}" "--preprocessor=${CMAKE_C_COMPILER}" --preprocessor-arg=-E
            --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED -O coff
            "${dir}/EventMessages.rc" -o "${dir}/EventMessages.o"
    DEPENDS "${mc}"
    VERBATIM)
  target_sources(${target} PRIVATE "${dir}/EventMessages.o")
endfunction()
