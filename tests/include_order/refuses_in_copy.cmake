cmake_minimum_required(VERSION 3.21)
# The layer check on copies of the real src/, each with one include added that reaches against the
# layers, for each way an include line can be written to hide where it goes. Each case compiles
# one file of the copy as the build compiles it (its target's command from the build's compile
# database, pointed at the copy; the preprocessor only, with -Werror left out so a deprecated
# form still reaches its header) and checks the headers the compiler's dependency output names.
# A header is read as the layer check reads it (its generated source, whose include reaches the
# copy's header, with its library's command), so a header that only folders above include is held
# against its own folder. A case passes when the check refuses the header it names, or, for an include that cannot
# resolve, when the compile would fail on it. Every file the cases compile is first compiled unchanged
# and must pass, so a case cannot pass by a compile that fails for another reason.
# Run: cmake -DSRC_DIR=<src> -DBUILD_DIR=<built tree> -DWORK_DIR=<scratch> -P refuses_in_copy.cmake
include(${CMAKE_CURRENT_LIST_DIR}/layer_deps.cmake)
layer_require_folders(refuses_in_copy SRC_DIR BUILD_DIR)

# <name>|<file compiled>|<file the lines are added to>|<lines added>|<set-up>|<header refused>
# The set-up makes a symbolic link in the copy (link <path>=<target>) or a header in the copy of
# the build's generated folder (generated <name>=<text>). "unresolved <include>" for the header
# refused means the compile must fail on the include.
set(cases
  "angle brackets|core/VorloCore.cpp|core/VorloCore.h|#include <app/App.h>||app/App.h"
  "quotes|core/MemoryBlock.cpp|core/MemoryBlock.cpp|#include \"app/App.h\"||app/App.h"
  "climbs out of its folder|core/WholeFile.cpp|core/WholeFile.cpp|#include \"../mainwindow/MainWindow.h\"||mainwindow/MainWindow.h"
  "names src/ itself|ipc/PeerCheck.cpp|ipc/PeerCheck.cpp|#include \"src/app/App.h\"||unresolved src/app/App.h"
  "core reaches its GUI half|core/PrefManager.cpp|core/PrefManager.cpp|#include \"core/gui/PlainText.h\"||core/gui/PlainText.h"
  "device reaches core/gui|device/Glintar.cpp|device/Glintar.cpp|#include \"core/gui/WindowMenu.h\"||core/gui/WindowMenu.h"
  "a folder of its own layer|widgets/value/ControlSlider.cpp|widgets/value/ControlSlider.cpp|#include \"widgets/audio/ControlAudLevel.h\"||widgets/audio/ControlAudLevel.h"
  "Framewick reaches the device link|framewick/Framewick.cpp|framewick/Framewick.cpp|#include \"device/GLFrame.h\"||device/GLFrame.h"
  "the program reaches Framewick|app/App.cpp|app/App.cpp|#include \"framewick/Framewick.h\"||framewick/Framewick.h"
  "a symbolic link to a folder|core/VorloCore.cpp|core/VorloCore.cpp|#include \"core/up/App.h\"|link core/up=../app|app/App.h"
  "a symbolic link to a header|core/WholeFile.cpp|core/WholeFile.cpp|#include \"core/AppAlias.h\"|link core/AppAlias.h=../app/App.h|app/App.h"
  "a macro|core/PrefManager.cpp|core/PrefManager.cpp|#define GLINTAR_ABOVE <app/App.h>\n#include GLINTAR_ABOVE||app/App.h"
  "a generated header with a flat name|core/ScreenGeometry.cpp|core/ScreenGeometry.cpp|#include \"AppBridge.h\"|generated AppBridge.h=#pragma once\n#include <app/App.h>|app/App.h"
  "a path from core's own folder|core/ScreenGeometry.cpp|core/ScreenGeometry.cpp|#include \"gui/PlainText.h\"||core/gui/PlainText.h"
  "a path from update's own folder|update/UpdaterEngine.cpp|update/UpdaterEngine.cpp|#include \"window/UpdateWindow.h\"||update/window/UpdateWindow.h"
  "a root header in quotes|core/FrameColorText.cpp|core/FrameColorText.cpp|#include \"GlintarControl.h\"||GlintarControl.h"
  "a root header in angle brackets|device/GLFrame.cpp|device/GLFrame.cpp|#include <GlintarControl.h>||GlintarControl.h"
  "a line splice|core/VersionCompare.cpp|core/VersionCompare.cpp|#include \\\n<app/App.h>||app/App.h"
  "a comment before the name|core/VersionCompare.cpp|core/VersionCompare.cpp|#include /* the application */ <app/App.h>||app/App.h"
  "#import|core/MemoryBlock.cpp|core/MemoryBlock.cpp|#import <app/App.h>||app/App.h"
  "a core header only the program's own file includes|core/Lent.h|core/Lent.h|#include \"mainwindow/MainWindow.h\"||mainwindow/MainWindow.h"
  "an app header only the layers above include|app/DisplaySelectorView.h|app/DisplaySelectorView.h|#include \"companion_link/Oculet.h\"||companion_link/Oculet.h"
)

# The build's compile database and its header sources (layer_read_build); entry_<file of src/>:
# the index of the database entry that compiles the file, on its own or in a unity batch; for a
# header, the entry of its library, whose command the case runs on the generated source that
# includes only the header (source_<header>; its include reaches the copy's header through the
# copy's include folders).
layer_read_build("${BUILD_DIR}")
foreach(header IN LISTS layer_headers)
  set(entry_${header} ${layer_header_entry_${header}})
  set(source_${header} "${layer_header_source_${header}}")
endforeach()
string(JSON entries LENGTH "${layer_database}")
math(EXPR lastEntry "${entries} - 1")
foreach(index RANGE ${lastEntry})
  string(JSON source GET "${layer_database}" ${index} file)
  if(source MATCHES "\\.hcheck\\.cpp$")
    continue() # a header compiled on its own where the build asks for it: listed above
  elseif(source MATCHES "/Unity/unity_[^/]*$" AND EXISTS "${source}")
    file(STRINGS "${source}" batch REGEX "^#include \"")
    foreach(line IN LISTS batch)
      string(REGEX REPLACE "^#include \"(.*)\"$" "\\1" source "${line}")
      file(RELATIVE_PATH file "${SRC_DIR}" "${source}")
      set(entry_${file} ${index})
    endforeach()
  else()
    string(FIND "${source}" "${SRC_DIR}/" at)
    if(at EQUAL 0)
      file(RELATIVE_PATH file "${SRC_DIR}" "${source}")
      set(entry_${file} ${index})
    endif()
  endif()
endforeach()

# preprocess(<file of src/> <deps file to write> <out result> <out error text> <out missing>):
# reads <file> of the copy in WORK_DIR/src with the command of its target, the build's src/ and
# generated/ folders pointed at the copy's, and writes the headers it read to <deps file>
# (layer_preprocess_command, layer_read_make_deps).
function(preprocess file depsFile result error missing)
  if(NOT DEFINED entry_${file})
    message(FATAL_ERROR "refuses_in_copy: the compile database of ${BUILD_DIR} does not compile ${file}")
  endif()
  set(sourceFile "${WORK_DIR}/src/${file}")
  set(object "${file}.o")
  if(DEFINED source_${file})
    set(sourceFile "${source_${file}}")
    set(object "${layer_header_object_${file}}")
  else()
    string(JSON command GET "${layer_database}" ${entry_${file}} command)
    if(command MATCHES " -o ([^ ]+)")
      set(object "${CMAKE_MATCH_1}")
    endif()
  endif()
  layer_preprocess_command(ENTRY ${entry_${file}} MAKE_DEPS "${WORK_DIR}/deps.d" SOURCE "${sourceFile}"
                           OUT compile
                           REDIRECT "${SRC_DIR}" "${WORK_DIR}/src" "${BUILD_DIR}/generated" "${WORK_DIR}/generated")
  execute_process(COMMAND ${compile} WORKING_DIRECTORY "${compile_DIRECTORY}" RESULT_VARIABLE compiled
                  OUTPUT_QUIET ERROR_VARIABLE err)
  set(${result} ${compiled} PARENT_SCOPE)
  set(${error} "${err}" PARENT_SCOPE)
  set(${missing} "" PARENT_SCOPE)
  if(compiled EQUAL 0)
    layer_read_make_deps("${WORK_DIR}/deps.d" "${compile_DIRECTORY}" "${object}" "${depsFile}" unresolved)
    set(${missing} "${unresolved}" PARENT_SCOPE)
  endif()
endfunction()

# fresh_copy(): WORK_DIR/src as src/ is, WORK_DIR/generated as the build's generated folder.
function(fresh_copy)
  file(REMOVE_RECURSE "${WORK_DIR}/src" "${WORK_DIR}/generated")
  file(COPY "${SRC_DIR}/" DESTINATION "${WORK_DIR}/src")
  file(COPY "${BUILD_DIR}/generated/" DESTINATION "${WORK_DIR}/generated")
endfunction()

set(failures 0)
set(depsFile "${WORK_DIR}/deps.txt")

# Each file the cases compile, unchanged: it compiles and passes.
fresh_copy()
set(compiled)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 1 file)
  if(file IN_LIST compiled)
    continue()
  endif()
  list(APPEND compiled "${file}")
  preprocess("${file}" "${depsFile}" result err missing)
  if(NOT result EQUAL 0 OR missing)
    message(SEND_ERROR "${file} unchanged does not compile in the copy (${missing}):\n${err}")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  layer_check_deps("${depsFile}" "${WORK_DIR}/src" "${BUILD_DIR}" refused)
  if(NOT refused EQUAL 0 OR NOT refused_OBJECTS EQUAL 1)
    message(SEND_ERROR "${file} unchanged is refused:${refused_TEXT}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 file)
  list(GET parts 2 edited)
  list(GET parts 3 lines)
  list(GET parts 4 setup)
  list(GET parts 5 expected)
  fresh_copy()
  if(setup MATCHES "^link ([^=]+)=(.+)$")
    file(CREATE_LINK "${CMAKE_MATCH_2}" "${WORK_DIR}/src/${CMAKE_MATCH_1}" SYMBOLIC)
  elseif(setup MATCHES "^generated ([^=]+)=(.+)$")
    file(WRITE "${WORK_DIR}/generated/${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}\n")
  endif()
  file(APPEND "${WORK_DIR}/src/${edited}" "\n${lines}\n")
  preprocess("${file}" "${depsFile}" result err missing)
  if(expected MATCHES "^unresolved (.*)$")
    set(include "${CMAKE_MATCH_1}")
    string(FIND "${err}" "${include}" named)
    if(include IN_LIST missing OR (NOT result EQUAL 0 AND NOT named EQUAL -1))
      message(STATUS "${name}: refused by the compiler (${include} does not resolve)")
    else()
      message(SEND_ERROR "${name}: ${edited} with '${lines}' finds ${include}:\n${err}")
      math(EXPR failures "${failures} + 1")
    endif()
    continue()
  endif()
  if(NOT result EQUAL 0)
    message(SEND_ERROR "${name}: ${edited} with '${lines}' does not compile:\n${err}")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  layer_check_deps("${depsFile}" "${WORK_DIR}/src" "${BUILD_DIR}" refused)
  string(FIND "${refused_TEXT}" " reads ${expected}: " at)
  if(at EQUAL -1)
    message(SEND_ERROR "${name}: ${edited} with '${lines}' is not refused for ${expected}:${refused_TEXT}")
    math(EXPR failures "${failures} + 1")
  else()
    message(STATUS "${name}: refused (${refused} header(s))")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}/src" "${WORK_DIR}/generated" "${depsFile}")
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) not refused")
endif()
