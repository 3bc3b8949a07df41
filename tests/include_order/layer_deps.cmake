# The layer rules of cmake/GlintarLayers.cmake applied to what the compiler read: for each object
# of a library of src/, every header its compile opened, as the compiler's dependency output
# records it (ninja's deps log for a built tree, a compiler's dependency file for one file). A
# header is placed by the file it resolves to (symbolic links followed), never by how an
# #include line spells it, so a macro, a line splice, a comment, #import, a path relative to the
# including file, a symbolic link or a generated header in between all end at the same file.
#
# A library's objects may read the headers of its own folder and of the folders of lower
# layers; never a folder of their own layer or above, nor the executables' own files at the root
# of src/. The executables' own files may read any folder but Framewick's. Framewick reads its own
# folder and the layers GLINTAR_FRAMEWICK_REACHES names (and what lies in them), and nobody else
# reads Framewick. Headers outside src/ and the build tree's src/ (Qt, the system, the configured
# headers of the build tree's generated/) are no layer's and are not checked. Generated files of
# the build tree's src/ (moc output, unity batches, the sources that compile each header on its
# own) belong to the folder whose target made them.
#
# Included by the checks of tests/include_order in script mode (cmake -P).
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/GlintarLayers.cmake)

set(layer_folders)
set(layer_index 0)
foreach(layer IN LISTS GLINTAR_LAYERS)
  string(REPLACE "," ";" members "${layer}")
  foreach(member IN LISTS members)
    list(APPEND layer_folders ${member})
    set(layer_rank_${member} ${layer_index})
  endforeach()
  math(EXPR layer_index "${layer_index} + 1")
endforeach()
set(layer_framewick_reaches)
foreach(reach IN LISTS GLINTAR_FRAMEWICK_REACHES)
  string(REGEX REPLACE "/.*" "" reach "${reach}")
  list(APPEND layer_framewick_reaches ${reach})
endforeach()

# layer_require_folders(<script> <variable>...): stops <script> when a variable it was run with
# names no folder.
function(layer_require_folders script)
  foreach(variable IN LISTS ARGN)
    if(NOT IS_DIRECTORY "${${variable}}")
      message(FATAL_ERROR "${script}: ${variable} is not a folder: '${${variable}}'")
    endif()
  endforeach()
endfunction()

# layer_of_folder(<folder relative to src/> <out>): the longest layer folder the folder lies in,
# "framewick", "top" for src/ itself, or "" for a folder no layer names.
function(layer_of_folder folder out)
  if(folder STREQUAL "")
    set(${out} top PARENT_SCOPE)
    return()
  endif()
  if(folder MATCHES "^framewick(/|$)")
    set(${out} framewick PARENT_SCOPE)
    return()
  endif()
  set(best "")
  foreach(candidate IN LISTS layer_folders)
    string(LENGTH "${candidate}" length)
    string(LENGTH "${best}" bestLength)
    if((folder STREQUAL candidate OR folder MATCHES "^${candidate}/") AND length GREATER bestLength)
      set(best "${candidate}")
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# layer_of_built(<path relative to the build tree's src/> <out>): the layer of a file the build
# made: what a target's CMakeFiles/ or <target>_autogen/ folder holds (the first such folder on
# the path: an object of a generated source lies in CMakeFiles/ twice) belongs to the folder of
# that target's CMakeLists.txt, anything else to the folder it lies in.
function(layer_of_built relative out)
  set(folder "")
  set(rest "${relative}")
  while(rest MATCHES "^([^/]+)/(.+)$")
    set(part "${CMAKE_MATCH_1}")
    set(rest "${CMAKE_MATCH_2}")
    if(part STREQUAL "CMakeFiles" OR part MATCHES "_autogen$")
      break()
    endif()
    if(folder STREQUAL "")
      set(folder "${part}")
    else()
      string(APPEND folder "/${part}")
    endif()
  endwhile()
  layer_of_folder("${folder}" layer)
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

# layer_refusal(<from> <to> <to's top folder> <out>): why a file of layer folder <from> may not
# read one of <to>, or "" when it may.
function(layer_refusal from to toTop out)
  set(why "")
  if(to STREQUAL "")
    set(why "lies in no folder of the layers")
  elseif(from STREQUAL "framewick")
    if(NOT (to STREQUAL "framewick" OR toTop IN_LIST layer_framewick_reaches))
      set(why "reaches outside what Framewick may use")
    endif()
  elseif(to STREQUAL "framewick")
    set(why "reaches into Framewick") # the two programs share platform, core and ipc only
  elseif(from STREQUAL "top" OR from STREQUAL to)
    # The executables' own files may read any layer; a folder its own headers.
  elseif(to STREQUAL "top")
    set(why "reaches the executables' own files")
  elseif(layer_rank_${to} EQUAL layer_rank_${from})
    set(why "reaches a folder of its own layer")
  elseif(layer_rank_${to} GREATER layer_rank_${from})
    set(why "reaches against the link order")
  endif()
  set(${out} "${why}" PARENT_SCOPE)
endfunction()

# layer_check_deps(<deps file> <src folder> <build folder> <out count>): reads <deps file> in the
# form `ninja -t deps` prints (an object's path relative to the build folder, a colon, then the
# files it read one to an indented line; relative paths are the build folder's) and finds every
# header an object of src/ read against the layers, once per library folder and header. <out>
# receives their number, <out>_TEXT a line for each (the folder, the object, the header and
# why), <out>_OBJECTS the number of objects of src/ read, and <out>_READS each header of src/
# those objects read, once per folder that read it, as <folder's layer key>|<header relative to
# src/> (what layer_reader_key gives for an object).
function(layer_check_deps depsFile srcDir buildDir out)
  file(REAL_PATH "${srcDir}" srcReal)
  file(REAL_PATH "${buildDir}" buildReal)
  file(STRINGS "${depsFile}" lines)
  set(from "")
  set(object "")
  set(objects 0)
  set(refused 0)
  set(text "")
  set(reads)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ].*): #deps")
      set(object "${CMAKE_MATCH_1}")
      set(from "")
      if(object MATCHES "^src/")
        layer_reader_key("${object}" from)
        math(EXPR objects "${objects} + 1")
      endif()
      continue()
    endif()
    if(from STREQUAL "" OR NOT line MATCHES "^[ \t]+(.+)$")
      continue()
    endif()
    # Variables keyed by the path's hash: a path may hold characters a variable name may not.
    set(path "${CMAKE_MATCH_1}")
    string(MD5 key "${path}")
    if(NOT DEFINED layer_to_${key})
      if(NOT IS_ABSOLUTE "${path}")
        set(path "${buildDir}/${path}")
      endif()
      file(REAL_PATH "${path}" real)
      set(to "-")
      set(shown "")
      set(relative "")
      cmake_path(IS_PREFIX srcReal "${real}" NORMALIZE inSrc)
      cmake_path(IS_PREFIX buildReal "${real}" NORMALIZE inBuild)
      if(inSrc)
        file(RELATIVE_PATH relative "${srcReal}" "${real}")
        set(shown "${relative}")
        get_filename_component(folder "${relative}" DIRECTORY)
        layer_of_folder("${folder}" to)
      elseif(inBuild)
        file(RELATIVE_PATH built "${buildReal}" "${real}")
        if(built MATCHES "^src/")
          string(SUBSTRING "${built}" 4 -1 relative)
          layer_of_built("${relative}" to)
          set(shown "<build>/src/${relative}")
        endif()
      endif()
      string(REGEX REPLACE "/.*" "" toTop "${relative}")
      set(layer_to_${key} "${to}")
      set(layer_top_${key} "${toTop}")
      set(layer_shown_${key} "${shown}")
      set(layer_source_${key} "")
      if(inSrc)
        set(layer_source_${key} "${relative}")
      endif()
    endif()
    if(NOT layer_source_${key} STREQUAL "" AND NOT DEFINED layer_read_${from}_${key})
      set(layer_read_${from}_${key} TRUE)
      list(APPEND reads "${from}|${layer_source_${key}}")
    endif()
    if(from STREQUAL "-" OR layer_to_${key} STREQUAL "-" OR DEFINED layer_told_${from}_${key})
      continue()
    endif()
    layer_refusal("${from}" "${layer_to_${key}}" "${layer_top_${key}}" why)
    if(why)
      set(layer_told_${from}_${key} TRUE)
      string(APPEND text "\n  ${from} (${object}) reads ${layer_shown_${key}}: ${why}")
      math(EXPR refused "${refused} + 1")
    endif()
  endforeach()
  set(${out} ${refused} PARENT_SCOPE)
  set(${out}_OBJECTS ${objects} PARENT_SCOPE)
  set(${out}_TEXT "${text}" PARENT_SCOPE)
  set(${out}_READS "${reads}" PARENT_SCOPE)
endfunction()

# layer_reader_key(<object relative to the build folder> <out>): the key layer_check_deps files
# an object's reads under (its folder's layer), "-" for an object outside the layers.
function(layer_reader_key object out)
  set(from "-")
  if(object MATCHES "^src/(.*)$")
    layer_of_built("${CMAKE_MATCH_1}" from)
    if(from STREQUAL "")
      set(from "-")
    endif()
  endif()
  set(${out} "${from}" PARENT_SCOPE)
endfunction()

# layer_read_build(<build folder>): reads the build's compile database and its list of header
# sources (cmake/GlintarHeaderCheck.cmake) into the caller's scope: layer_database (the
# database's text), layer_headers (every header of src/ the build lists, relative to src/) and, for
# each such header <h>, layer_header_source_<h> (the generated source that includes only it),
# layer_header_entry_<h> (the index of a database entry that compiles its library: the command
# the header is read with) and layer_header_object_<h> (the object a compile of it as a source of
# its library would make, relative to the build folder, which places it for the rules).
macro(layer_read_build buildDir)
  file(READ "${buildDir}/compile_commands.json" layer_database)
  if(NOT EXISTS "${buildDir}/header_sources.txt")
    message(FATAL_ERROR "layer_read_build: ${buildDir} lists no header sources (configure it again)")
  endif()
  string(JSON _layer_entries LENGTH "${layer_database}")
  math(EXPR _layer_last "${_layer_entries} - 1")
  # The first entry of each library's objects: every compile of a library of src/ shares its
  # flags (the generated sources the build may compile alone are no exception).
  foreach(_layer_index RANGE ${_layer_last})
    string(JSON _layer_command GET "${layer_database}" ${_layer_index} command)
    if(_layer_command MATCHES " -o ([^ ]+)/CMakeFiles/([^ /]+)\\.dir/")
      if(NOT DEFINED _layer_library_${CMAKE_MATCH_1}/${CMAKE_MATCH_2})
        set(_layer_library_${CMAKE_MATCH_1}/${CMAKE_MATCH_2} ${_layer_index})
      endif()
    endif()
  endforeach()
  file(STRINGS "${buildDir}/header_sources.txt" _layer_lines)
  set(layer_headers)
  foreach(_layer_line IN LISTS _layer_lines)
    if(NOT _layer_line MATCHES "^([^|]+)\\|([^|]+)\\|([^|]+)\\|(.+)$")
      continue()
    endif()
    if(NOT DEFINED _layer_library_${CMAKE_MATCH_2}/${CMAKE_MATCH_3})
      message(FATAL_ERROR "layer_read_build: the compile database of ${buildDir} compiles nothing of "
                          "${CMAKE_MATCH_3}, the library of ${CMAKE_MATCH_1}")
    endif()
    list(APPEND layer_headers "${CMAKE_MATCH_1}")
    set(layer_header_source_${CMAKE_MATCH_1} "${CMAKE_MATCH_4}")
    set(layer_header_entry_${CMAKE_MATCH_1} ${_layer_library_${CMAKE_MATCH_2}/${CMAKE_MATCH_3}})
    set(layer_header_object_${CMAKE_MATCH_1}
        "${CMAKE_MATCH_2}/CMakeFiles/${CMAKE_MATCH_3}.dir/${CMAKE_MATCH_3}.hcheck/${CMAKE_MATCH_1}.hcheck.cpp.o")
  endforeach()
endmacro()

# layer_preprocess_command(ENTRY <index> MAKE_DEPS <file> SOURCE <file> OUT <out command>
#                          [REDIRECT <from> <to>]...): the command that runs the preprocessor of
# database entry <index> of layer_database (layer_read_build) on <file> in place of the entry's
# source and writes the files it read to <make deps file> in make's form: the entry's command with
# -Werror left out (so a deprecated form still reaches its header) and every REDIRECT's <from>
# replaced by its <to> in its arguments. A header that does not resolve (where a compile would
# stop) is still written, as its include spelled it, and the rest are still read (-MG), so an
# include above the target's packages (a widget header in a Qt Core library) does not hide its
# own folder. <out>_DIRECTORY: the folder the command runs in.
function(layer_preprocess_command)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "ENTRY;MAKE_DEPS;SOURCE;OUT" "REDIRECT")
  string(JSON command GET "${layer_database}" ${arg_ENTRY} command)
  string(JSON directory GET "${layer_database}" ${arg_ENTRY} directory)
  separate_arguments(arguments UNIX_COMMAND "${command}")
  set(compile)
  set(skip FALSE)
  foreach(argument IN LISTS arguments)
    if(skip)
      set(skip FALSE)
    elseif(argument MATCHES "^-(o|M[TFQ]|c)$")
      set(skip TRUE)
    elseif(NOT argument MATCHES "^-(Werror.*|MM?D)$")
      set(redirects ${arg_REDIRECT})
      while(redirects)
        list(POP_FRONT redirects from to)
        string(REPLACE "${from}" "${to}" argument "${argument}")
      endwhile()
      list(APPEND compile "${argument}")
    endif()
  endforeach()
  set(${arg_OUT} ${compile} -M -MG -MF "${arg_MAKE_DEPS}" "${arg_SOURCE}" PARENT_SCOPE)
  set(${arg_OUT}_DIRECTORY "${directory}" PARENT_SCOPE)
endfunction()

# layer_read_make_deps(<make deps file> <folder> <object> <deps file> <out missing>): turns what
# a command of layer_preprocess_command wrote, run in <folder>, into <deps file> in the form
# `ninja -t deps` prints, as what <object> read, and removes the make deps file. A header that
# did not resolve is named in <out missing> as its include spelled it instead.
function(layer_read_make_deps makeDeps directory object depsFile missing)
  # Make's form: "target: first second \" lines, a space in a path escaped with a backslash.
  file(READ "${makeDeps}" made)
  file(REMOVE "${makeDeps}")
  string(REPLACE "\\\n" " " made "${made}")
  string(REGEX REPLACE "^[^:]*:" "" made "${made}")
  string(REPLACE "\\ " "\t" made "${made}")
  string(STRIP "${made}" made)
  string(REGEX REPLACE "[ \n]+" ";" headers "${made}")
  set(text "${object}: #deps\n")
  set(unresolved)
  foreach(header IN LISTS headers)
    string(REPLACE "\t" " " header "${header}")
    if(NOT IS_ABSOLUTE "${header}" AND NOT EXISTS "${directory}/${header}")
      list(APPEND unresolved "${header}")
    else()
      string(APPEND text "    ${header}\n")
    endif()
  endforeach()
  file(WRITE "${depsFile}" "${text}")
  set(${missing} "${unresolved}" PARENT_SCOPE)
endfunction()
