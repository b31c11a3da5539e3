# Reads the #include lines of every library folder under src/ and fails when one reaches above
# its layer: a header of a folder the library may not use (the window, a front end, a layer
# above it), or a Qt header that is not Qt Core's (Qt Widgets, Qt GUI, any other module).
#
#   cmake -DSOURCE_DIR=<src> -DQTCORE_DIR=<QtCore's include folder> -P layout.cmake
#
# SOURCE_DIR holds the folders below; the test `layout` gives it the project's src/, the test
# `layout_catches` a tree with a window header put back, which must fail.

# Each library folder and the folders whose headers it may include (its own first).
set(layers commands program runner history device)
set(may_use_commands commands device)
set(may_use_program program commands device)
set(may_use_runner runner program commands device)
set(may_use_history history runner program commands device)
set(may_use_device device)
# Headers found through a library's other include paths: the simulated device's model.
set(outside_headers_device device_model.h)

foreach(required SOURCE_DIR QTCORE_DIR)
  if(NOT IS_DIRECTORY "${${required}}")
    message(FATAL_ERROR "layout: ${required} is not a folder: '${${required}}'")
  endif()
endforeach()

set(faults)
set(checked 0)
foreach(layer IN LISTS layers)
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${layer}")
    message(FATAL_ERROR "layout: no folder ${SOURCE_DIR}/${layer}")
  endif()
  list(JOIN may_use_${layer} ", " may_use_text)
  file(GLOB files LIST_DIRECTORIES false "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  foreach(file IN LISTS files)
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
    cmake_path(GET file FILENAME name)
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(header "${CMAKE_MATCH_1}")
        if(header MATCHES "^([^/]+)/")
          # A folder's header: the folder must be one the layer may use.
          list(FIND may_use_${layer} "${CMAKE_MATCH_1}" found)
          if(found EQUAL -1 OR header MATCHES "\\.\\.")
            list(APPEND faults "${layer}/${name}: ${line} (${layer} may use ${may_use_text})")
          endif()
        elseif(NOT EXISTS "${SOURCE_DIR}/${layer}/${header}")
          list(FIND outside_headers_${layer} "${header}" found)
          if(found EQUAL -1)
            list(APPEND faults "${layer}/${name}: ${line} (not a header of ${layer})")
          endif()
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        set(header "${CMAKE_MATCH_1}")
        # Qt's headers: QClass, QtModule/..., qclass.h. Only Qt Core's may be used.
        if(header MATCHES "^Qt[A-Za-z]*/(.+)$")
          if(NOT header MATCHES "^QtCore/")
            list(APPEND faults "${layer}/${name}: ${line} (Qt Core only)")
          endif()
        elseif(header MATCHES "^Q[A-Za-z0-9]*$" OR header MATCHES "^q[a-z0-9_]*\\.h$")
          if(NOT EXISTS "${QTCORE_DIR}/${header}")
            list(APPEND faults "${layer}/${name}: ${line} (not a Qt Core header)")
          endif()
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "layout: no sources found under ${SOURCE_DIR}")
endif()
if(faults)
  list(LENGTH faults count)
  list(JOIN faults "\n  " listed)
  message(FATAL_ERROR "layout: ${count} includes reach above their layer:\n  ${listed}")
endif()
list(JOIN layers ", " layers_text)
message(STATUS "layout: ${checked} files of ${layers_text}, every include within its layer")
