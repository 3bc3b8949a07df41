# The layers of src/, lowest first: the one place the link order is written. src/CMakeLists.txt
# adds the folders in this order and writes them for the layer check (tools/layer_check, run by
# tests/include_order), which holds every header the compiler read for a folder's files against
# them.
# A file may include its own folder and any folder of a lower layer. Folders that share a layer
# (written together, comma-separated) never reach each other. A nested folder (core/gui, panel/base,
# widgets/blocks, update/window) is a layer of its own; its parent folder's other files sit in
# the parent's layer.
# The executables' own files at the root of src/ may include any layer but Framewick's.
set(GLINTAR_LAYERS
  platform/window
  "platform/hid,platform/process,platform/peer,platform/stream,platform/folders,platform/files,platform/overlay,platform/crash,platform/picturebutton"
  core
  ipc
  device
  core/gui
  panel/base
  widgets/blocks
  "widgets/value,widgets/audio,widgets/action"
  panel
  app
  mainwindow
  "companion_link,firmware,windows,update,bugreport"
  "firmware/window,update/window"
)
# Framewick is its own program: it includes its own folder and these layers (and what lies in
# them) only, and no other folder includes it.
set(GLINTAR_FRAMEWICK_REACHES platform core ipc)

# glintar_layer_folders(<out>): the top-level folders of src/ in layer order, Framewick last.
function(glintar_layer_folders out)
  set(folders)
  foreach(layer IN LISTS GLINTAR_LAYERS)
    string(REPLACE "," ";" members "${layer}")
    foreach(member IN LISTS members)
      string(REGEX REPLACE "/.*" "" top "${member}")
      if(NOT top IN_LIST folders)
        list(APPEND folders ${top})
      endif()
    endforeach()
  endforeach()
  list(APPEND folders framewick)
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# glintar_write_layers(<file>): the layers above as the layer check (tools/layer_check) reads them,
# written only when the text changes: one line a layer, lowest first ("layer" and its folders),
# then "framewick" and the folders it reaches.
function(glintar_write_layers file)
  set(text "# The layers of src/, lowest first, from cmake/GlintarLayers.cmake.\n")
  foreach(layer IN LISTS GLINTAR_LAYERS)
    string(REPLACE "," " " members "${layer}")
    string(APPEND text "layer ${members}\n")
  endforeach()
  list(JOIN GLINTAR_FRAMEWICK_REACHES " " reaches)
  string(APPEND text "framewick ${reaches}\n")
  file(CONFIGURE OUTPUT "${file}" CONTENT "${text}" @ONLY)
endfunction()

# glintar_links_no_widgets(<target>): stops the configure when anything the target links, itself
# or through the libraries it links, is Qt6::Widgets. The engines that must build and test
# without a display call it on themselves (their windows sit in a layer above them).
function(glintar_links_no_widgets target)
  set(pending ${target})
  set(seen)
  while(pending)
    list(POP_FRONT pending item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      list(APPEND pending ${aliased})
      continue()
    endif()
    if(item STREQUAL "Qt6::Widgets" OR item STREQUAL "Qt::Widgets")
      message(FATAL_ERROR "${target} links Qt6::Widgets: only what draws links the widgets")
    endif()
    get_target_property(type ${item} TYPE)
    get_target_property(imported ${item} IMPORTED)
    set(links)
    if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${item} LINK_LIBRARIES)
    endif()
    get_target_property(interfaceLinks ${item} INTERFACE_LINK_LIBRARIES)
    foreach(list IN ITEMS links interfaceLinks)
      if(${list})
        list(APPEND pending ${${list}})
      endif()
    endforeach()
  endwhile()
endfunction()
