# One interface target carries the flags every target of ours builds with.
add_library(glintar_flags INTERFACE)
# Texts are never converted from or to bytes implicitly (each conversion names its encoding), URLs
# are never parsed from a string by accident, and a name that hides another one is a warning.
target_compile_options(glintar_flags INTERFACE -Wall -Wextra -Wno-unused-parameter -Wshadow)
# clang's -Wshadow leaves out what g++'s reports too: a constructor parameter or a lambda's local
# that hides a member or an outer name.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(glintar_flags INTERFACE -Wshadow-all)
endif()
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
# The build's tools keep their freed memory and ask for huge pages. With glibc's defaults moc hands
# its large buffers back to the kernel and faults them in again page by page: about three
# CPU-seconds per file with two thirds in the kernel, a tenth of that with these settings; the
# compilers gain a little too. Set for every compile and link and for moc (through a wrapper
# that stands in for it), never for the programs and tests built. Other C libraries ignore the
# variable.
option(GLINTAR_TOOL_MALLOC_TUNING "Run the build's compilers and moc with glibc malloc settings that spare page faults" ON)
if(GLINTAR_TOOL_MALLOC_TUNING AND CMAKE_HOST_SYSTEM_NAME STREQUAL "Linux")
  find_program(GLINTAR_ENV_EXE env)
  if(GLINTAR_ENV_EXE)
    set(glintar_tool_tunables "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=268435456")
    set(glintar_tool_launch "${GLINTAR_ENV_EXE} GLIBC_TUNABLES=${glintar_tool_tunables}")
    set_property(GLOBAL PROPERTY RULE_LAUNCH_COMPILE "${glintar_tool_launch}")
    set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${glintar_tool_launch}")
    get_target_property(glintar_moc_exe Qt6::moc IMPORTED_LOCATION)
    if(glintar_moc_exe)
      set(glintar_moc_wrapper "${CMAKE_BINARY_DIR}/tools/moc")
      file(CONFIGURE OUTPUT "${glintar_moc_wrapper}" @ONLY
           CONTENT "#!/bin/sh\nGLIBC_TUNABLES=@glintar_tool_tunables@ exec '@glintar_moc_exe@' \"$@\"\n")
      file(CHMOD "${glintar_moc_wrapper}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
           GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
      set_target_properties(Qt6::moc PROPERTIES IMPORTED_LOCATION "${glintar_moc_wrapper}")
    endif()
  endif()
endif()
