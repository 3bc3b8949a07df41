# Every include folder our compiles are given lies in the source tree or the build tree. A folder
# outside them (a "/" left by a path split into words, a folder of one person's machine) puts
# headers that are not ours ahead of the system's and builds differently on every machine, so the
# build stops before it compiles anything. Packages come in through their imported targets
# (find_package, pkg_check_modules IMPORTED_TARGET), whose folders reach the compiler as system
# folders (-isystem); a system folder outside the trees is a package's and is left alone, unless
# it holds a tree (the root "/", a parent of the checkout), which is no package's folder.
#
# The check reads the compile database (CMAKE_EXPORT_COMPILE_COMMANDS): the command line of every
# compile as the build runs it, so it sees a folder however it was given (an include folder of a
# target, of a folder or of one source file, a compile option, CMAKE_CXX_FLAGS) with every
# generator expression evaluated. It runs as a build step that every target linking glintar_flags
# waits for, again whenever the database changes.
#
# Included once from the top-level CMakeLists.txt after glintar_flags is made; run by that step as
# cmake -DDATABASE=<compile_commands.json> -DSOURCE_DIR=<tree> -DBUILD_DIR=<tree> -P <this file>.

if(NOT CMAKE_SCRIPT_MODE_FILE)
  if(NOT CMAKE_GENERATOR MATCHES "Ninja|Makefiles")
    message(FATAL_ERROR "The include-folder check reads the compile database, which only the Ninja and "
                        "Makefile generators write (scripts/build uses Ninja)")
  endif()
  set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
  set(glintar_include_folders_stamp "${CMAKE_BINARY_DIR}/CMakeFiles/glintar_include_folders.checked")
  add_custom_command(OUTPUT "${glintar_include_folders_stamp}"
    COMMAND ${CMAKE_COMMAND} -DDATABASE=${CMAKE_BINARY_DIR}/compile_commands.json
            -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DBUILD_DIR=${CMAKE_BINARY_DIR} -P ${CMAKE_CURRENT_LIST_FILE}
    COMMAND ${CMAKE_COMMAND} -E touch "${glintar_include_folders_stamp}"
    DEPENDS "${CMAKE_BINARY_DIR}/compile_commands.json" "${CMAKE_CURRENT_LIST_FILE}"
    COMMENT "Checking the include folders of every compile" VERBATIM)
  add_custom_target(glintar_include_folders DEPENDS "${glintar_include_folders_stamp}")
  # An interface library's dependencies hold for every target that links it.
  add_dependencies(glintar_flags glintar_include_folders)
  return()
endif()

cmake_minimum_required(VERSION 3.21)
file(READ "${DATABASE}" database)
string(JSON entries LENGTH "${database}")
set(roots "${SOURCE_DIR}" "${BUILD_DIR}")
set(faults "")
set(told "")
if(entries GREATER 0)
  math(EXPR last "${entries} - 1")
  foreach(index RANGE ${last})
    string(JSON command GET "${database}" ${index} command)
    string(JSON directory GET "${database}" ${index} directory)
    separate_arguments(arguments UNIX_COMMAND "${command}")
    # The target, from its object's path (.../CMakeFiles/<target>.dir/...).
    set(target "")
    set(pending "")
    foreach(argument IN LISTS arguments)
      if(pending STREQUAL "-o")
        if(argument MATCHES "CMakeFiles/([^/]+)\\.dir/")
          set(target "${CMAKE_MATCH_1}")
        endif()
      endif()
      set(pending "${argument}")
    endforeach()
    set(pending "")
    foreach(argument IN LISTS arguments)
      set(flag "")
      if(pending)
        set(flag "${pending}")
        set(folder "${argument}")
        set(pending "")
      elseif(argument MATCHES "^(-I|-iquote|-isystem|-idirafter|-cxx-isystem|--include-directory|--include-directory-after)$")
        set(pending "${argument}")
        continue()
      elseif(argument MATCHES "^(-I|-iquote|-isystem|-idirafter|-cxx-isystem)(.+)$")
        set(flag "${CMAKE_MATCH_1}")
        set(folder "${CMAKE_MATCH_2}")
      elseif(argument MATCHES "^(--include-directory|--include-directory-after)=(.+)$")
        set(flag "${CMAKE_MATCH_1}")
        set(folder "${CMAKE_MATCH_2}")
      else()
        continue()
      endif()
      if(NOT IS_ABSOLUTE "${folder}")
        set(folder "${directory}/${folder}")
      endif()
      cmake_path(NORMAL_PATH folder OUTPUT_VARIABLE normal)
      set(inside FALSE)
      set(holdsTree FALSE)
      foreach(root IN LISTS roots)
        cmake_path(IS_PREFIX root "${normal}" NORMALIZE under)
        cmake_path(IS_PREFIX normal "${root}" NORMALIZE holds)
        if(under)
          set(inside TRUE)
        elseif(holds)
          set(holdsTree TRUE)
        endif()
      endforeach()
      set(system FALSE)
      if(flag MATCHES "^(-isystem|-idirafter|-cxx-isystem)$")
        set(system TRUE)
      endif()
      if(inside OR (system AND NOT holdsTree))
        continue()
      endif()
      set(fault "\n  ${target} (${flag}): \"${folder}\"")
      if(NOT fault IN_LIST told)
        list(APPEND told "${fault}")
        string(APPEND faults "${fault}")
      endif()
    endforeach()
  endforeach()
endif()
if(faults)
  message(FATAL_ERROR "Include folders outside the source tree (${SOURCE_DIR}) and the "
                      "build tree (${BUILD_DIR}):${faults}")
endif()
