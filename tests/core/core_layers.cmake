# Fails when a file of core includes a header of a layer above its own, or
# reaches another folder by a relative path, or sits outside the layers.
#   cmake -DCORE_DIR=<source>/core -DLAYERS=text,lines,convert,files -P core_layers.cmake
# (LAYERS from the lowest up).
# The build refuses most of these by itself (each layer is compiled without the
# headers above it); this names them all at once, with the line.

if(NOT CORE_DIR OR NOT LAYERS)
  message(FATAL_ERROR "CORE_DIR and LAYERS must be given")
endif()
string(REPLACE "," ";" LAYERS "${LAYERS}")

set(faults "")
file(GLOB loose LIST_DIRECTORIES false RELATIVE ${CORE_DIR} ${CORE_DIR}/*.h ${CORE_DIR}/*.cpp)
foreach(file ${loose})
  string(APPEND faults "core/${file}: outside the layers (core/<layer>/)\n")
endforeach()

list(LENGTH LAYERS count)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  list(GET LAYERS ${index} layer)
  file(GLOB_RECURSE sources RELATIVE ${CORE_DIR} ${CORE_DIR}/${layer}/*.h ${CORE_DIR}/${layer}/*.cpp)
  foreach(file ${sources})
    file(STRINGS ${CORE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" path "${line}")
      if(path MATCHES "^core/([^/]+)/")
        list(FIND LAYERS "${CMAKE_MATCH_1}" other)
        if(other EQUAL -1)
          string(APPEND faults "core/${file}: \"${path}\" is in no layer\n")
        elseif(other GREATER index)
          string(APPEND faults "core/${file}: \"${path}\" is in a layer above ${layer}\n")
        endif()
      elseif(path MATCHES "/" OR NOT EXISTS ${CORE_DIR}/${layer}/${path})
        # A bare name is a header beside the file; anything else is a way round
        # the layers (or a header core does not have).
        string(APPEND faults "core/${file}: \"${path}\" is not a header of core's layers\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "core's layers are out of order:\n${faults}")
endif()
message(STATUS "core's layers in order: ${LAYERS}")
