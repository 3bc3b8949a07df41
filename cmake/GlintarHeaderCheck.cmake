# Every header of src/ compiles on its own, once, as an object of its own folder's library: a
# generated source holding only the header's include. So each header proves that it includes what
# it uses, and the layer check (tests/include_order), which holds what each object read against the
# layers, sees a header's own includes charged to the header's folder, even where only folders
# above compile it otherwise.
#
# Where the headers come from: a glob over each library's folder, not the library's source list
# (the lists name some headers and leave others out), so a header added later is compiled too, on
# the next build (the glob is checked again at every build). A folder's headers are those of its
# CMakeLists.txt's folder and of its subfolders that have no CMakeLists.txt of their own (device's
# model/ and files/); a folder with a CMakeLists.txt of its own (core/gui, firmware/window) adds its
# own library. Where one folder adds several libraries (framewick and its timer), a header goes to
# the library whose sources list it, else to the folder's own glintar_<folder> library.
#
# The generated sources stay out of unity batches (there the batch's other files would supply what
# the header forgets) and out of precompiled headers, and moc does not scan them (the header itself
# is handled as before: listed, or found beside its source).
#
# They cost about one and a half times the compile of the libraries themselves (each header reads
# its Qt headers on its own), so they are made only where the layer check runs: scripts/test and
# the sanitizer build of CI turn them on (-DGLINTAR_HEADER_CHECK=ON); a build of the programs alone
# (scripts/run, the g++ and fuzz builds of CI) leaves them out, and there the layer check reports
# itself skipped.
#
# Included once from the top-level CMakeLists.txt; src/CMakeLists.txt calls it once every folder
# has been added.
option(GLINTAR_HEADER_CHECK "Compile every header of src/ on its own, for the layer check" OFF)

# glintar_compile_headers_alone(<folder>): the headers of every library of <folder> (a folder the
# build has added, src/ itself) and of the folders below it, each compiled on its own.
function(glintar_compile_headers_alone folder)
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
    target_sources(${library} PRIVATE "${check}")
    set_source_files_properties("${check}" TARGET_DIRECTORY ${library} PROPERTIES
      SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON SKIP_AUTOGEN ON)
  endforeach()

  foreach(subfolder IN LISTS subfolders)
    glintar_compile_headers_alone("${subfolder}")
  endforeach()
endfunction()
