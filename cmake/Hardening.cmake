# The shipped code built as Debian builds its own programs (dpkg-buildflags'
# "hardening=+all"): checked buffer functions where the size is known,
# stack protection, and a relocation table made read-only before main().
# Only the product's libraries and the program take them: the test code is
# never shipped. Left out of the sanitizer builds, whose runtimes replace the
# same functions, and of the Windows edition.
function(quelvar_harden target)
  if(WIN32 OR QUELVAR_SANITIZERS OR QUELVAR_FUZZ)
    return()
  endif()
  target_compile_options(${target} PRIVATE -fstack-protector-strong -fstack-clash-protection)
  # _FORTIFY_SOURCE acts only on optimised code (and warns without it).
  target_compile_definitions(${target} PRIVATE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE LINKER:-z,relro LINKER:-z,now)
  endif()
endfunction()
