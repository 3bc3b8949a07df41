# glintar_add_test(<name> SOURCES ... LIBS ... [LABEL unit|gui|integration] [TIMEOUT s]
#                  [NEEDS_DISPLAY [SCREEN WxHxD] | NEEDS_WM] [ENV ...] [ARGS ...])
# glintar_add_test(<name> COMMAND <program> ... [the same options])
# One Qt Test executable per behaviour group; every test of the tree is registered here, so each
# runs offscreen with a fixed locale and reports a skip the one way: a test that finds the machine
# lacking something it needs exits 77, which CTest reports as skipped (tests/support/CannotRun.h
# for Qt Test executables, tests/support/cannot-run for a missing tool), and fails under CI=true.
# COMMAND registers a program that is not built from SOURCES (a script, a checker, a test
# executable run with other arguments); it is wrapped like a built one.
# NEEDS_DISPLAY runs it on an X server of its own (tests/support/with-own-xvfb: Xvfb, SCREEN as
# its screen), never on the user's display; without Xvfb the test cannot run here.
# NEEDS_WM runs it on its own X server under a real window manager (tests/support/run-with-wm:
# framed windows as on a desktop); skipped when Xvfb or openbox is missing, failed under CI=true.
# ARGS are passed to the test program (for example the test functions to run).
# Environment every test runs with (the platform plug-in comes on top).
set(GLINTAR_TEST_ENV "LC_ALL=C.UTF-8;LANG=C.UTF-8;QT_LOGGING_RULES=*.debug=false")
if(GLINTAR_SANITIZE)
  list(APPEND GLINTAR_TEST_ENV "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp")
endif()

# The test programs' own code carries line tables only (-g1) in the default RelWithDebInfo build:
# a failing test's backtrace (gdb, the sanitizers) still names every function, inlined ones
# included, with file and line, and the test files compile and link faster. It is also optimised
# one level less (-O1): most of a test file's compile is the optimiser's (about three quarters at
# -O2), and a test's own code does little work; -O1 takes about a fifth off that compile and still
# inlines, so the inline functions a test shares with the libraries stay fast wherever the linker
# takes its copy from. The libraries they test keep -O2 and full debug information; a Debug build
# (the sanitizer build) keeps its own flags everywhere. The programs a test measures against (the
# minimal Qt program) are built as the libraries are.
add_library(glintar_test_code INTERFACE)
target_compile_options(glintar_test_code INTERFACE "$<$<CONFIG:RelWithDebInfo>:-g1;-O1>")

function(glintar_add_test name)
  cmake_parse_arguments(T "NEEDS_DISPLAY;NEEDS_WM" "LABEL;TIMEOUT;SCREEN" "SOURCES;LIBS;ENV;ARGS;COMMAND" ${ARGN})
  if(T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "glintar_add_test(${name}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  # A time limit catches a hang, never a slow machine: ten times and more what the test takes on a
  # quiet one (the suite runs on two busy processors beside a busy neighbour).
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # Code built for the sanitizers runs several times slower (tests/support/Sanitizers.h): a test
  # there gets three times its time limit.
  if(GLINTAR_SANITIZE)
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 3")
  endif()
  if(NOT T_SCREEN)
    set(T_SCREEN 1600x1000x24)
  endif()
  if(T_COMMAND AND T_SOURCES)
    message(FATAL_ERROR "glintar_add_test(${name}): give SOURCES or COMMAND, not both")
  elseif(T_COMMAND)
    set(command ${T_COMMAND} ${T_ARGS})
  else()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test glintar_flags glintar_test_code ${T_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    glintar_use_test_pch(${name})
    set(command $<TARGET_FILE:${name}> ${T_ARGS})
  endif()
  set(platform offscreen)
  if(T_NEEDS_WM)
    set(command ${CMAKE_SOURCE_DIR}/tests/support/run-with-wm ${command})
    set(platform xcb)
  elseif(T_NEEDS_DISPLAY)
    set(command ${CMAKE_SOURCE_DIR}/tests/support/with-own-xvfb ${T_SCREEN} ${command})
    set(platform xcb)
  endif()
  add_test(NAME ${name} COMMAND ${command})
  # A home of its own for every test: preferences, Qt's test-mode folders and caches of tests
  # that run side by side never meet, and nothing reaches the user's own.
  set(home "${CMAKE_BINARY_DIR}/test-homes/${name}")
  file(MAKE_DIRECTORY "${home}")
  set(homeEnv "HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_CACHE_HOME=${home}/.cache;XDG_DATA_HOME=${home}/.local/share")
  set_tests_properties(${name} PROPERTIES
    LABELS ${T_LABEL}
    TIMEOUT ${T_TIMEOUT}
    SKIP_RETURN_CODE 77
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};${homeEnv};${GLINTAR_TEST_ENV};${T_ENV}")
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
