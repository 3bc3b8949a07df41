# Precompiled headers for the test programs (clang only; -DGLINTAR_PCH=OFF compiles every test
# file with just what it includes, which is also how a g++ build compiles): Qt's Core, Gui, Widgets
# and Network modules, nlohmann/json and the C++ library are parsed once per build instead of once
# in each of the ~130 test files, most of whose compile time that parsing was. The libraries are
# unity builds, where the same headers save little. g++ is not given them: its precompiled headers
# cost more to load here than the parsing they save.
#
# Every test takes the holder's file as it is, so the holder is compiled with the tests' flags and
# without Qt's module macros (QT_GUI_LIB, QT_WIDGETS_LIB, ...): Qt Test's headers choose by those
# macros what a test's main() makes, and they are left out, so each test reads <QTest> itself with
# its own program's macros. Macros a test defines on top (its data folder) are its own.
#
# Included once from the top-level CMakeLists.txt, after the test helpers.
option(GLINTAR_PCH "Precompile the headers the test programs share (clang)" ON)
set(GLINTAR_USE_PCH OFF)
if(GLINTAR_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(GLINTAR_USE_PCH ON)
  # The packages' include folders without their other usage requirements.
  add_library(glintar_test_pch_packages INTERFACE IMPORTED)
  foreach(package Qt6::Gui Qt6::Widgets Qt6::Network nlohmann_json::nlohmann_json)
    get_target_property(folders ${package} INTERFACE_INCLUDE_DIRECTORIES)
    set_property(TARGET glintar_test_pch_packages APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${folders})
  endforeach()
  add_library(glintar_test_pch OBJECT ${CMAKE_SOURCE_DIR}/tests/support/PrecompiledHeaders.cpp)
  # Qt Core's own usage requirements: its include folders, QT_NO_DEBUG outside Debug builds, PIC.
  target_link_libraries(glintar_test_pch PRIVATE Qt6::Core glintar_flags glintar_test_code
                                                 glintar_test_pch_packages)
  target_precompile_headers(glintar_test_pch PRIVATE
    <QtCore/QtCore> <QtGui/QtGui> <QtWidgets/QtWidgets> <QtNetwork/QtNetwork> <nlohmann/json.hpp>
    <algorithm> <array> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <limits> <map>
    <memory> <optional> <stdexcept> <string> <utility> <vector>)
endif()

# glintar_use_test_pch(<target>): the test program <target> compiles with the shared precompiled
# headers; nothing when they are off.
function(glintar_use_test_pch target)
  if(GLINTAR_USE_PCH)
    target_precompile_headers(${target} REUSE_FROM glintar_test_pch)
    # A test's moc output is included by its own file; the file moc's build step compiles for
    # the target is empty and needs no headers loaded.
    get_target_property(build_dir ${target} BINARY_DIR)
    set_source_files_properties("${build_dir}/${target}_autogen/mocs_compilation.cpp" TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()
