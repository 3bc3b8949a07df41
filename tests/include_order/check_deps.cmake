cmake_minimum_required(VERSION 3.21)
# The layer check of a built tree: every object of the libraries and programs of src/ against the
# headers its compile read, as ninja's deps log records them (see layer_deps.cmake for the rules),
# each header of src/ among them as an object of its own. Every such object must have been built:
# one that has not is a failure, not a pass.
# Run: cmake -DSRC_DIR=<src> -DBUILD_DIR=<Ninja build folder> -DNINJA=<ninja> -P check_deps.cmake
include(${CMAKE_CURRENT_LIST_DIR}/layer_deps.cmake)
layer_require_folders(check_deps SRC_DIR BUILD_DIR)

execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t targets all RESULT_VARIABLE result
                OUTPUT_VARIABLE targets ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "check_deps: ninja cannot list the targets of ${BUILD_DIR}:\n${err}")
endif()
string(REGEX MATCHALL "(^|\n)src/[^\n:]+\\.o: C(XX)?_COMPILER" objectLines "${targets}")
set(objects)
foreach(objectLine IN LISTS objectLines)
  string(REGEX REPLACE "^\n?(.*)\\.o: C(XX)?_COMPILER$" "\\1.o" object "${objectLine}")
  list(APPEND objects "${object}")
endforeach()
list(LENGTH objects expected)
if(expected EQUAL 0)
  message(FATAL_ERROR "check_deps: ${BUILD_DIR} names no object of src/")
endif()
# Every header of src/ is an object of its own, so its own includes are held against its folder
# (cmake/GlintarHeaderCheck.cmake).
file(GLOB_RECURSE headers RELATIVE "${SRC_DIR}" "${SRC_DIR}/*.h")
set(uncompiled)
foreach(header IN LISTS headers)
  string(FIND "${objects}" ".hcheck/${header}.hcheck.cpp.o" at)
  if(at EQUAL -1)
    list(APPEND uncompiled "${header}")
  endif()
endforeach()
if(uncompiled)
  list(JOIN uncompiled "\n  " uncompiled)
  message(FATAL_ERROR "check_deps: headers of src/ not compiled on their own:\n  ${uncompiled}")
endif()

set(depsFile "${CMAKE_CURRENT_BINARY_DIR}/layer_deps.txt")
execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t deps ${objects} RESULT_VARIABLE result
                OUTPUT_FILE "${depsFile}" ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "check_deps: ninja cannot read the deps log of ${BUILD_DIR}:\n${err}")
endif()
file(STRINGS "${depsFile}" unbuilt REGEX ": deps not found$")
if(unbuilt)
  list(JOIN unbuilt "\n  " unbuilt)
  message(FATAL_ERROR "check_deps: objects of src/ not built yet (build everything first):\n  ${unbuilt}")
endif()

layer_check_deps("${depsFile}" "${SRC_DIR}" "${BUILD_DIR}" refused)
file(REMOVE "${depsFile}")
if(NOT refused_OBJECTS EQUAL expected)
  message(FATAL_ERROR "check_deps: ${refused_OBJECTS} of the ${expected} objects of src/ read")
endif()
if(refused GREATER 0)
  message(FATAL_ERROR "${refused} header(s) read against the layers:${refused_TEXT}")
endif()
message(STATUS "Layers: the headers of ${expected} objects of src/ checked, none against the layers")
