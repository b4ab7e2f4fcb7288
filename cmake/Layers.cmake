# The layers of the build: the card layout model and the report engine
# compute and draw without widgets. lumadex_check_layers() walks every
# library a target links, directly or through others, and stops the
# configuration when a forbidden one is among them. It also writes the
# closures to layers.txt in the build folder, one target a line.

# The libraries `target` links, directly or through other targets, in the
# order they are first met.
function(lumadex_link_closure target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue item)
    # A static library's private links appear as $<LINK_ONLY:...>; an
    # optional one as $<TARGET_NAME_IF_EXISTS:...>. Other expressions (per
    # configuration) name no target of ours.
    string(REGEX REPLACE "^\\$<(LINK_ONLY|TARGET_NAME_IF_EXISTS):(.*)>$" "\\2" item "${item}")
    if(item MATCHES "\\$<" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(NOT TARGET ${item})
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
      continue()
    endif()
    get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND queue ${links})
    endif()
    get_target_property(imported ${item} IMPORTED)
    if(NOT imported)
      get_target_property(links ${item} LINK_LIBRARIES)
      if(links)
        list(APPEND queue ${links})
      endif()
    endif()
  endwhile()
  list(REMOVE_ITEM seen ${target})
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# lumadex_check_layers(TARGETS a b ... FORBIDDEN x y ...)
function(lumadex_check_layers)
  cmake_parse_arguments(L "" "" "TARGETS;FORBIDDEN" ${ARGN})
  set(text "")
  foreach(target ${L_TARGETS})
    lumadex_link_closure(${target} closure)
    string(REPLACE ";" " " line "${closure}")
    string(APPEND text "${target}: ${line}\n")
    foreach(forbidden ${L_FORBIDDEN})
      if(forbidden IN_LIST closure)
        message(FATAL_ERROR "${target} links ${forbidden} (through: ${line}); "
                            "it must stay free of it.")
      endif()
    endforeach()
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/layers.txt "${text}")
endfunction()
