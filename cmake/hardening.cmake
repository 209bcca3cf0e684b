# The hardening of Debian's default build flags: position-independent executables,
# the strong stack protector, checked string and memory functions in optimised builds,
# and a relocation table made read-only at start with every symbol bound at once.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported()

check_cxx_compiler_flag(-fstack-protector-strong KESTREL_HAVE_STACK_PROTECTOR)
if(KESTREL_HAVE_STACK_PROTECTOR)
  add_compile_options(-fstack-protector-strong)
endif()
add_compile_options(-Wformat -Werror=format-security)

# The checked functions need the optimiser and hide faults from AddressSanitizer (the
# sanitizer and fuzz builds); a level the packager's flags already set is kept.
# KESTREL_FORTIFY tells the package test whether the optimised builds have them.
set(KESTREL_FORTIFY OFF)
if(NOT KESTREL_SANITIZE AND NOT KESTREL_FUZZ AND NOT "${CMAKE_CXX_FLAGS}" MATCHES "_FORTIFY_SOURCE")
  set(KESTREL_FORTIFY ON)
  add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()

check_linker_flag(CXX "LINKER:-z,relro,-z,now" KESTREL_HAVE_RELRO_NOW)
if(KESTREL_HAVE_RELRO_NOW)
  add_link_options("LINKER:-z,relro,-z,now")
endif()
