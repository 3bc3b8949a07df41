# One interface target carries the flags every target of ours builds with.
add_library(glintar_flags INTERFACE)
# Texts are never converted from or to bytes implicitly (each conversion names its encoding), URLs
# are never parsed from a string by accident, and a name that hides another one is a warning.
target_compile_options(glintar_flags INTERFACE -Wall -Wextra -Wno-unused-parameter -Wshadow)
target_compile_definitions(glintar_flags INTERFACE QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_CAST_FROM_BYTEARRAY
                                                   QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING)
target_include_directories(glintar_flags INTERFACE ${CMAKE_BINARY_DIR}/generated)
if(GLINTAR_WERROR)
  target_compile_options(glintar_flags INTERFACE -Werror)
endif()
if(GLINTAR_SANITIZE)
  target_compile_options(glintar_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(glintar_flags INTERFACE -fsanitize=address,undefined)
endif()
# lld links in a fraction of the time of the default linker (every test is an executable of its
# own, linked against the static libraries with their debug information); the default linker
# where lld is missing, or with -DGLINTAR_LLD=OFF.
option(GLINTAR_LLD "Link with lld when the compiler can use it" ON)
if(GLINTAR_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld GLINTAR_HAVE_LLD)
  if(GLINTAR_HAVE_LLD)
    target_link_options(glintar_flags INTERFACE -fuse-ld=lld)
  endif()
endif()
