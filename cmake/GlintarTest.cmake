# glintar_add_test(<name> SOURCES ... LIBS ... [LABEL unit|gui|integration] [TIMEOUT s]
#                  [NEEDS_DISPLAY | NEEDS_WM] [ARGS ...])
# One Qt Test executable per behaviour group. Runs offscreen with a fixed locale; a test that
# finds the machine lacking something it needs exits 77, which CTest reports as skipped.
# NEEDS_DISPLAY runs it under xvfb-run (a real X server) when that is available.
# NEEDS_WM runs it on its own X server under a real window manager (tests/support/run-with-wm:
# framed windows as on a desktop); skipped when Xvfb or openbox is missing, failed under CI=true.
# ARGS are passed to the test program (for example the test functions to run).
# Environment every test runs with (the platform plug-in comes on top).
set(GLINTAR_TEST_ENV "LC_ALL=C.UTF-8;LANG=C.UTF-8;QT_LOGGING_RULES=*.debug=false")
if(GLINTAR_SANITIZE)
  list(APPEND GLINTAR_TEST_ENV "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp")
endif()

function(glintar_add_test name)
  cmake_parse_arguments(T "NEEDS_DISPLAY;NEEDS_WM" "LABEL;TIMEOUT" "SOURCES;LIBS;ENV;ARGS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test glintar_flags ${T_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  if(T_NEEDS_WM)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/support/run-with-wm $<TARGET_FILE:${name}> ${T_ARGS})
    set(platform xcb)
  elseif(T_NEEDS_DISPLAY)
    find_program(XVFB_RUN xvfb-run)
    if(XVFB_RUN)
      add_test(NAME ${name} COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x1000x24" $<TARGET_FILE:${name}> ${T_ARGS})
      set(platform xcb)
    else()
      add_test(NAME ${name} COMMAND ${name} ${T_ARGS})
      set(platform offscreen)
    endif()
  else()
    add_test(NAME ${name} COMMAND ${name} ${T_ARGS})
    set(platform offscreen)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS ${T_LABEL}
    TIMEOUT ${T_TIMEOUT}
    SKIP_RETURN_CODE 77
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};${GLINTAR_TEST_ENV};${T_ENV}")
endfunction()

# glintar_add_wm_test(<name> ...): glintar_add_test with NEEDS_WM, for tests of what a window
# manager changes (frames, title bars, placement): window positions, moves, restores.
function(glintar_add_wm_test name)
  glintar_add_test(${name} NEEDS_WM ${ARGN})
endfunction()

# glintar_add_bench(<name> SOURCES ... LIBS ...): a benchmark program that prints its figures
# and exits 0. Built with the project, never run as a test.
function(glintar_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE glintar_flags ${B_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/bench)
endfunction()
