# The layers the front ends stand on. The command-line tool, the benchmarks and the browser view
# reach the installation through site/ and the view core, never through the operator's windows:
# no file of theirs includes "app/", and no program of theirs links the windows' libraries or the
# widgets. skorna_check_layers() checks the link graph when the build is configured; the includes
# are checked by running this file as a script (a test: cmake -P cmake/Layers.cmake).

# The folders whose files may not include "app/" (those that do not exist are skipped).
set(SKORNA_WINDOWLESS_DIRS cli bench fuzz site web)
# The programs that may not link the windows, and what they may not link.
set(SKORNA_WINDOWLESS_TARGETS skorna-cli skorna-bench skorna-web)
set(SKORNA_WINDOW_LIBRARIES skorna_app_gui skorna_view Qt6::Widgets Qt::Widgets Qt6::PrintSupport Qt::PrintSupport)

# Every library `target` links, directly or through others, into the variable `out`.
function(skorna_link_closure target out)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    if(t IN_LIST seen OR t MATCHES "^\\$<" OR t MATCHES "^-")
      continue()
    endif()
    list(APPEND seen ${t})
    if(NOT TARGET ${t})
      continue()
    endif()
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
      continue()
    endif()
    foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(libs ${t} ${prop})
      if(libs)
        foreach(lib IN LISTS libs)
          # $<LINK_ONLY:x> and the like name a library inside a generator expression.
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
          list(APPEND queue ${lib})
        endforeach()
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Fails the configuration when a window-free program links a window library.
function(skorna_check_layers)
  foreach(program IN LISTS SKORNA_WINDOWLESS_TARGETS)
    if(NOT TARGET ${program})
      continue()
    endif()
    skorna_link_closure(${program} linked)
    foreach(lib IN LISTS SKORNA_WINDOW_LIBRARIES)
      if(lib IN_LIST linked)
        message(FATAL_ERROR "${program} links ${lib}: it stands on site/ and the view core, not on the windows")
      endif()
    endforeach()
  endforeach()
endfunction()

# Run as a script: fails when a file of a window-free folder includes a header of app/.
if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
  set(offenders)
  foreach(dir IN LISTS SKORNA_WINDOWLESS_DIRS)
    if(NOT IS_DIRECTORY "${root}/${dir}")
      continue()
    endif()
    file(GLOB_RECURSE files LIST_DIRECTORIES false "${root}/${dir}/*.h" "${root}/${dir}/*.hpp" "${root}/${dir}/*.cpp"
         "${root}/${dir}/*.cc")
    foreach(f IN LISTS files)
      file(STRINGS "${f}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]app/")
      if(hits)
        file(RELATIVE_PATH rel "${root}" "${f}")
        list(APPEND offenders "${rel}: ${hits}")
      endif()
    endforeach()
  endforeach()
  if(offenders)
    list(JOIN offenders "\n  " text)
    message(FATAL_ERROR "Window-free code includes the windows' headers:\n  ${text}")
  endif()
  message(STATUS "No file of ${SKORNA_WINDOWLESS_DIRS} includes app/")
endif()
