# Keeps libraries that must also run without windows (the headless renderer, the fuzz
# targets) from linking Qt's widgets, directly or through any library they link.
#
# zv_require_widget_free(target...) fails the configuration when one of the targets reaches
# Qt6::Widgets through its link dependencies, and names the chain that does. Qt6::PrintSupport
# is let through: QPrinter's library depends on the widgets for its own dialogs, which these
# libraries never open. Targets missing from a partial build (ZV_ONLY) are skipped.
# Our own libraries met on the way are collected in the global property
# ZV_WIDGET_FREE_LIBRARIES, so a test can look into their objects as well.

# The targets one link item names: a plain target, or the targets inside a generator
# expression such as $<LINK_ONLY:...> (a static library passes its private links on).
function(_zv_link_item_targets item out)
  set(found)
  if(item MATCHES "^::@") # directory markers of links made from another folder
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  if(item MATCHES "\\$<")
    string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)?" words "${item}")
    foreach(word IN LISTS words)
      if(TARGET ${word})
        list(APPEND found ${word})
      endif()
    endforeach()
  elseif(TARGET ${item})
    list(APPEND found ${item})
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Depth-first walk from `target`; `chain` is how the walk got there. Sets `out` to the
# chain that ends at Qt6::Widgets, or to nothing.
function(_zv_widget_chain target chain out)
  get_target_property(aliased ${target} ALIASED_TARGET)
  if(aliased)
    set(target ${aliased})
  endif()
  set(chain ${chain} ${target})
  if(target STREQUAL "Qt6::Widgets")
    list(JOIN chain " -> " text)
    set(${out} "${text}" PARENT_SCOPE)
    return()
  endif()
  set(${out} "" PARENT_SCOPE)
  get_property(seen GLOBAL PROPERTY _ZV_WIDGET_WALK_SEEN)
  if(target IN_LIST seen OR target STREQUAL "Qt6::PrintSupport")
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY _ZV_WIDGET_WALK_SEEN ${target})
  get_target_property(imported ${target} IMPORTED)
  get_target_property(type ${target} TYPE)
  if(NOT imported AND type STREQUAL "STATIC_LIBRARY")
    set_property(GLOBAL APPEND PROPERTY ZV_WIDGET_FREE_LIBRARIES ${target})
  endif()
  get_target_property(items ${target} INTERFACE_LINK_LIBRARIES)
  if(NOT items)
    return()
  endif()
  foreach(item IN LISTS items)
    _zv_link_item_targets("${item}" next)
    foreach(dependency IN LISTS next)
      _zv_widget_chain(${dependency} "${chain}" found)
      if(found)
        set(${out} "${found}" PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
endfunction()

function(zv_require_widget_free)
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      continue()
    endif()
    set_property(GLOBAL PROPERTY _ZV_WIDGET_WALK_SEEN)
    _zv_widget_chain(${target} "" chain)
    if(chain)
      message(FATAL_ERROR "${target} must not link Qt's widgets, but it does: ${chain}")
    endif()
  endforeach()
  get_property(libraries GLOBAL PROPERTY ZV_WIDGET_FREE_LIBRARIES)
  list(REMOVE_DUPLICATES libraries)
  set_property(GLOBAL PROPERTY ZV_WIDGET_FREE_LIBRARIES ${libraries})
endfunction()
