# The C++ run-time (libstdc++, libgcc) linked into the installed programs: their start
# then maps and binds neither library. Off by default, since a program that carries the
# run-time must be rebuilt whenever the compiler's run-time is mended; the C library and
# libtinfo stay shared.
include(CheckLinkerFlag)

check_linker_flag(CXX "-static-libstdc++;-static-libgcc" KESTREL_HAVE_STATIC_LIBSTDCXX)
if(NOT KESTREL_HAVE_STATIC_LIBSTDCXX)
  message(FATAL_ERROR "KESTREL_STATIC_LIBSTDCXX: the compiler cannot link its C++ run-time statically")
endif()
foreach(program IN LISTS kestrel_programs)
  if(TARGET ${program})
    target_link_options(${program} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endforeach()
