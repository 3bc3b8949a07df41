# Every include folder our own targets name lies in the source tree or the build tree. A folder
# outside them (a "/" left by a path split into words, a folder of one person's machine) puts
# headers that are not ours ahead of the system's and builds differently on every machine, so it
# fails the configure step. Packages come in through their imported targets (find_package,
# pkg_check_modules IMPORTED_TARGET), whose folders are not properties of our targets; a folder a
# target names as SYSTEM is a package's too and is left alone.
#
# Included once from the top-level CMakeLists.txt; the check runs when that file has been read,
# so it sees every target of every folder.

function(glintar_check_include_folders)
  set(roots "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}")
  set(faults "")
  set(folders "${CMAKE_SOURCE_DIR}")
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "UTILITY")
        continue()
      endif()
      set(system "")
      foreach(property SYSTEM_INCLUDE_DIRECTORIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES)
        get_target_property(value ${target} ${property})
        if(value)
          list(APPEND system ${value})
        endif()
      endforeach()
      foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
        get_target_property(entries ${target} ${property})
        if(NOT entries)
          continue()
        endif()
        foreach(entry IN LISTS entries)
          # A build-tree folder given for the build only is checked; one named for an
          # installed copy is not a folder of this build.
          if(entry MATCHES "^\\$<BUILD_INTERFACE:(.*)>$")
            set(entry "${CMAKE_MATCH_1}")
          elseif(entry MATCHES "^\\$<INSTALL_INTERFACE:")
            continue()
          endif()
          if(entry IN_LIST system)
            continue()
          endif()
          set(inside FALSE)
          foreach(root IN LISTS roots)
            cmake_path(IS_PREFIX root "${entry}" NORMALIZE under)
            if(under)
              set(inside TRUE)
            endif()
          endforeach()
          if(NOT inside)
            string(APPEND faults "\n  ${target} (${property}): \"${entry}\"")
          endif()
        endforeach()
      endforeach()
    endforeach()
  endwhile()
  if(faults)
    message(FATAL_ERROR "Include folders outside the source tree (${CMAKE_SOURCE_DIR}) and the "
                        "build tree (${CMAKE_BINARY_DIR}):${faults}")
  endif()
endfunction()

cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL glintar_check_include_folders)
