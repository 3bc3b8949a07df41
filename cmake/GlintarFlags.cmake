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
# compilers gain a little too. Set for every compile and link (through the compiler and linker
# launchers, in front of a launcher of the user's such as ccache) and for moc (through a wrapper
# named as our targets' moc), never for the programs and tests built. A GLIBC_TUNABLES the user
# set comes after ours, so its settings hold. Other C libraries ignore the variable.
option(GLINTAR_TOOL_MALLOC_TUNING "Run the build's compilers and moc with glibc malloc settings that spare page faults" ON)

# The moc that CMake's AUTOMOC would run for this build type; the configure fails without one.
function(glintar_find_moc out)
  if(NOT TARGET Qt6::moc)
    message(FATAL_ERROR "Qt's moc (Qt6::moc) was not found: install Qt's development tools (scripts/install-deps)")
  endif()
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  get_target_property(configs Qt6::moc IMPORTED_CONFIGURATIONS)
  set(properties)
  if(config)
    list(APPEND properties IMPORTED_LOCATION_${config})
  endif()
  list(APPEND properties IMPORTED_LOCATION)
  foreach(c IN LISTS configs)
    list(APPEND properties IMPORTED_LOCATION_${c})
  endforeach()
  foreach(property IN LISTS properties)
    get_target_property(location Qt6::moc ${property})
    if(location AND EXISTS "${location}")
      set(${out} "${location}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "Qt's moc was not found: Qt6::moc names no existing file")
endfunction()

# Every target of the tree with AUTOMOC runs the moc given.
function(glintar_automoc_executable directory moc)
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_property(TARGET ${target} PROPERTY AUTOMOC_EXECUTABLE "${moc}")
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    glintar_automoc_executable("${subdirectory}" "${moc}")
  endforeach()
endfunction()

glintar_find_moc(GLINTAR_MOC)
if(GLINTAR_TOOL_MALLOC_TUNING AND CMAKE_HOST_SYSTEM_NAME STREQUAL "Linux")
  set(glintar_tool_tunables "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=268435456")
  set(glintar_tool_launcher "${CMAKE_BINARY_DIR}/tools/with-tool-malloc")
  file(CONFIGURE OUTPUT "${glintar_tool_launcher}" @ONLY
       CONTENT "#!/bin/sh\n# Runs the command given with the build tools' malloc settings.\nGLIBC_TUNABLES=@glintar_tool_tunables@\${GLIBC_TUNABLES:+:\$GLIBC_TUNABLES}\nexport GLIBC_TUNABLES\nexec \"$@\"\n")
  set(glintar_moc_wrapper "${CMAKE_BINARY_DIR}/tools/moc")
  file(CONFIGURE OUTPUT "${glintar_moc_wrapper}" @ONLY
       CONTENT "#!/bin/sh\nexec '@glintar_tool_launcher@' '@GLINTAR_MOC@' \"$@\"\n")
  file(CHMOD "${glintar_tool_launcher}" "${glintar_moc_wrapper}" PERMISSIONS OWNER_READ OWNER_WRITE
       OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  # Ours first: it runs the rest of the command line, so a launcher such as ccache still finds
  # the compiler as its first argument.
  foreach(lang C CXX)
    set(CMAKE_${lang}_COMPILER_LAUNCHER "${glintar_tool_launcher}" ${CMAKE_${lang}_COMPILER_LAUNCHER})
    set(CMAKE_${lang}_LINKER_LAUNCHER "${glintar_tool_launcher}" ${CMAKE_${lang}_LINKER_LAUNCHER})
  endforeach()
  # After the whole tree is read, when every target exists.
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL glintar_automoc_executable "${CMAKE_SOURCE_DIR}"
                 "${glintar_moc_wrapper}")
endif()
