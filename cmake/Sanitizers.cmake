# Sanitizer and fuzzing builds, each in a build folder of its own (see the
# Makefile's `test` target). Flags go on every target of ours, so a fault in
# a library shows up in whichever suite reaches it.
set(QUELVAR_SANITIZERS "" CACHE STRING
    "Comma-separated sanitizers for every target, e.g. address,undefined")
option(QUELVAR_FUZZ "Build the libFuzzer targets beside the suites, no benchmarks or package (clang)" OFF)

if(QUELVAR_SANITIZERS)
  # Any report ends the process with an error, so a test cannot pass over one.
  add_compile_options(-fsanitize=${QUELVAR_SANITIZERS} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${QUELVAR_SANITIZERS})
endif()

if(QUELVAR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUELVAR_FUZZ needs clang (libFuzzer)")
  endif()
  # Coverage feedback from our libraries too; the fuzzer's main is linked
  # into the fuzz targets only.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
