# Every header of src/ belongs to one library of its folder, and its own includes are held against
# that folder by the layer check (tools/layer_check, run by tests/include_order), even where only
# folders above include it. For each header the configure writes a source holding only the header's
# include, and lists it in <build>/header_sources.txt beside the library whose compile command reads
# it; for a header no object of its own folder reads, the check runs that command's preprocessor on
# it (-M: about a tenth of the price of a compile), so the layer check compiles no header as an
# object.
#
# Compiling each header as an object of its own proves that it includes what it uses. That costs
# about half again the compile of the libraries (each header reads its Qt headers on its own), so
# it is paid once, in CI's sanitizer build, which builds without unity batches and precompiled
# headers for the same reason (-DGLINTAR_HEADERS_ALONE=ON); a developer's build leaves it out.
# A header whose own source (Name.cpp beside Name.h) includes it before anything else, and is
# compiled on its own by a library of the folder (no unity batch, no precompiled headers), already
# compiles alone there: that compile is its check, and only the other headers (interfaces, headers
# of templates and values, a source that starts otherwise) are compiled as objects of their own.
# The source's text only looks that way (a line comment may splice the next line into itself): the
# layer check sees from the build's deps log that the source's object read the header first.
#
# Where the headers come from: a glob over each library's folder, not the library's source list
# (the lists name some headers and leave others out), so a header added later is listed too, on
# the next build (the glob is checked again at every build). A folder's headers are those of its
# CMakeLists.txt's folder and of its subfolders that have no CMakeLists.txt of their own (device's
# model/ and files/); a folder with a CMakeLists.txt of its own (core/gui, firmware/window) adds its
# own library. Where one folder adds several libraries (framewick and its timer), a header goes to
# the library whose sources list it, else to the folder's own glintar_<folder> library.
#
# Compiled as objects, the generated sources stay out of unity batches (there the batch's other
# files would supply what the header forgets) and out of precompiled headers, and moc does not
# scan them (the header itself is handled as before: listed, or found beside its source).
#
# Included once from the top-level CMakeLists.txt; src/CMakeLists.txt calls glintar_list_headers
# once every folder has been added.
option(GLINTAR_HEADERS_ALONE "Compile every header of src/ on its own, as an object of its library" OFF)

# glintar_list_headers(<folder>): every header of <folder> (src/ itself) and the folders below it
# given its generated source and listed in <build>/header_sources.txt, one line each:
# <header relative to src/>|<library's binary folder relative to the build>|<library>|<source>|
# <own source>. With GLINTAR_HEADERS_ALONE the sources are compiled too, but where the header's own
# source stands in for it: that source, relative to src/, is the last field (empty otherwise), and
# the layer check holds the build to it (the source's object must read the header first).
function(glintar_list_headers folder)
  set_property(GLOBAL PROPERTY glintar_header_sources "")
  glintar_header_sources("${folder}")
  get_property(lines GLOBAL PROPERTY glintar_header_sources)
  list(JOIN lines "\n" text)
  # Written only when its text changes, as the sources are.
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/header_sources.txt" CONTENT "${text}\n" @ONLY)
endfunction()

# glintar_header_sources(<folder>): the work of glintar_list_headers for one folder and, in turn,
# its subfolders.
function(glintar_header_sources folder)
  get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
  set(libraries)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC|SHARED|OBJECT)_LIBRARY$")
      list(APPEND libraries ${target})
    endif()
  endforeach()

  # The folder's own headers: below it, but not in a subfolder that is a folder of the build.
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS LIST_DIRECTORIES false "${folder}/*.h")
  get_property(subfolders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
  set(own)
  foreach(header IN LISTS headers)
    set(inSubfolder FALSE)
    foreach(subfolder IN LISTS subfolders)
      cmake_path(IS_PREFIX subfolder "${header}" NORMALIZE under)
      if(under)
        set(inSubfolder TRUE)
        break()
      endif()
    endforeach()
    if(NOT inSubfolder)
      list(APPEND own "${header}")
    endif()
  endforeach()

  file(RELATIVE_PATH relativeFolder "${CMAKE_SOURCE_DIR}/src" "${folder}")
  string(REPLACE "/" "_" folderLibrary "glintar_${relativeFolder}")
  foreach(header IN LISTS own)
    file(RELATIVE_PATH include "${CMAKE_SOURCE_DIR}/src" "${header}")
    set(library "")
    foreach(candidate IN LISTS libraries)
      get_target_property(sources ${candidate} SOURCES)
      foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${folder}" NORMALIZE OUTPUT_VARIABLE source)
        if(source STREQUAL header)
          set(library ${candidate})
          break()
        endif()
      endforeach()
      if(library)
        break()
      endif()
    endforeach()
    list(LENGTH libraries libraryCount)
    if(NOT library AND libraryCount EQUAL 1)
      set(library ${libraries})
    elseif(NOT library AND folderLibrary IN_LIST libraries)
      set(library ${folderLibrary})
    elseif(NOT library)
      message(FATAL_ERROR "src/${include}: no library of its folder compiles it (folder libraries: "
                          "${libraries}); list it in the sources of the library it belongs to")
    endif()
    get_target_property(binaryDir ${library} BINARY_DIR)
    set(check "${binaryDir}/CMakeFiles/${library}.hcheck/${include}.hcheck.cpp")
    # Written only when its text changes, so a new configure rebuilds nothing.
    file(CONFIGURE OUTPUT "${check}" CONTENT "#include \"${include}\"\n" @ONLY)
    file(RELATIVE_PATH libraryFolder "${CMAKE_BINARY_DIR}" "${binaryDir}")
    set(ownSource "")
    if(GLINTAR_HEADERS_ALONE)
      glintar_header_compiled_by_its_source("${header}" "${include}" "${libraries}" "${folder}" byItsSource)
      if(byItsSource)
        string(REGEX REPLACE "\\.h$" ".cpp" ownSource "${include}")
      else()
        target_sources(${library} PRIVATE "${check}")
        set_source_files_properties("${check}" TARGET_DIRECTORY ${library} PROPERTIES
          SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON SKIP_AUTOGEN ON)
      endif()
    endif()
    set_property(GLOBAL APPEND PROPERTY glintar_header_sources
                 "${include}|${libraryFolder}|${library}|${check}|${ownSource}")
  endforeach()

  foreach(subfolder IN LISTS subfolders)
    glintar_header_sources("${subfolder}")
  endforeach()
endfunction()

# glintar_header_compiled_by_its_source(<header> <include> <libraries> <folder> <out>): TRUE when
# <header>'s own source (the same name with .cpp) is a source of one of <libraries> that compiles
# it on its own (neither in a unity batch nor with precompiled headers) and that source's first
# line of code (blank lines and // comments before it aside) includes <header>, as <include> (its
# path below src/) or by its bare file name; FALSE otherwise, also for a source that opens with a
# block comment or anything else before its include.
function(glintar_header_compiled_by_its_source header include libraries folder out)
  set(${out} FALSE PARENT_SCOPE)
  string(REGEX REPLACE "\\.h$" ".cpp" source "${header}")
  if(NOT EXISTS "${source}")
    return()
  endif()
  set(compiledAlone FALSE)
  foreach(candidate IN LISTS libraries)
    get_target_property(unity ${candidate} UNITY_BUILD)
    get_target_property(pch ${candidate} PRECOMPILE_HEADERS)
    get_target_property(pchFrom ${candidate} PRECOMPILE_HEADERS_REUSE_FROM)
    if(unity OR pch OR pchFrom)
      continue()
    endif()
    get_target_property(sources ${candidate} SOURCES)
    foreach(listed IN LISTS sources)
      cmake_path(ABSOLUTE_PATH listed BASE_DIRECTORY "${folder}" NORMALIZE OUTPUT_VARIABLE listed)
      if(listed STREQUAL source)
        get_source_file_property(skipped "${source}" TARGET_DIRECTORY ${candidate} HEADER_FILE_ONLY)
        if(NOT skipped)
          set(compiledAlone TRUE)
        endif()
        break()
      endif()
    endforeach()
    if(compiledAlone)
      break()
    endif()
  endforeach()
  if(NOT compiledAlone)
    return()
  endif()
  # The opening of the source: blank lines and line comments, then its first include.
  file(READ "${source}" opening LIMIT 16384)
  cmake_path(GET header FILENAME name)
  # (Two conditions: an if() evaluates its parentheses before the match that would set CMAKE_MATCH_3.)
  if(opening MATCHES "^([ \t\r]*(//[^\n]*)?\n)*#include \"([^\"\n]+)\"")
    if(CMAKE_MATCH_3 STREQUAL include OR CMAKE_MATCH_3 STREQUAL name)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()
