cmake_minimum_required(VERSION 3.21)
# The include check on a copy of the real src/ with one include added that it must refuse, for
# each way an include can try to slip past it. Run: cmake -DSRC_DIR=<src> -DWORK_DIR=<scratch>
# -P refuses_in_copy.cmake
set(cases
  "core/VorloCore.h|#include <app/App.h>"
  "core/WholeFile.cpp|#include \"../mainwindow/MainWindow.h\""
  "ipc/PeerCheck.cpp|#include \"src/app/App.h\""
  "core/PrefManager.cpp|#include \"core/gui/PlainText.h\""
  "device/Glintar.cpp|#include \"core/gui/WindowMenu.h\""
)
set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  file(REMOVE_RECURSE "${WORK_DIR}/src")
  file(COPY "${SRC_DIR}/" DESTINATION "${WORK_DIR}/src")
  if(NOT EXISTS "${WORK_DIR}/src/${file}")
    message(SEND_ERROR "no ${file} in the copy of src/")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  file(APPEND "${WORK_DIR}/src/${file}" "\n${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC_DIR=${WORK_DIR}/src -P ${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(result EQUAL 0 OR NOT err MATCHES "1 include.s. against the link order")
    message(SEND_ERROR "${file} with '${line}': not refused (exit ${result})\n${err}")
    math(EXPR failures "${failures} + 1")
  else()
    message(STATUS "${file} with '${line}': refused")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}/src")
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) not refused")
endif()
