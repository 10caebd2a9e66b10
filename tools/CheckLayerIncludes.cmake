# Fails when a source folder includes what its layer may not use: a header of a layer above it
# (or beside it: printing/ and windows/ never include each other), or a header of a Qt module
# its library does not link. Run as a test (tests/CMakeLists.txt) or by hand:
#   cmake -DSOURCE_DIR=. -DHEADERS_FILE=build/layer-headers.cmake -P tools/CheckLayerIncludes.cmake
# HEADERS_FILE (written by the build from Qt's folders) sets WIDGET_HEADERS, PRINT_HEADERS,
# NETWORK_HEADERS and SERIAL_HEADERS: the headers of QtWidgets, QtPrintSupport, QtNetwork and
# QtSerialPort.
# "ui_*.h" (the generated forms) counts as a widget header.

cmake_policy(SET CMP0057 NEW) # IN_LIST

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
if(HEADERS_FILE)
  include(${HEADERS_FILE})
endif()

# The project folders each layer may include, itself first.
set(allowed_platform platform)
set(allowed_document document platform)
set(allowed_instrument instrument document platform)
set(allowed_plotting plotting document platform)
set(allowed_printing printing plotting document platform)
set(allowed_windows windows instrument plotting document platform)
set(allowed_app app windows printing plotting instrument document platform)
set(project_folders platform document instrument plotting printing windows app analysis tracelib tests)

# The Qt modules each layer may not use.
set(forbidden_document WIDGET PRINT NETWORK SERIAL)
set(forbidden_instrument WIDGET PRINT)
set(forbidden_plotting WIDGET PRINT NETWORK SERIAL)
set(forbidden_printing NETWORK SERIAL)
set(module_WIDGET QtWidgets)
set(module_PRINT QtPrintSupport)
set(module_NETWORK QtNetwork)
set(module_SERIAL QtSerialPort)

# The folders inside instrument/ (see their README.md): each includes only its own folder and the
# ones named here, never the device manager at the top of instrument/, and not the Qt modules
# named as forbidden for it.
set(parts_instrument protocol link usb network)
set(allowed_instrument_protocol protocol)
set(allowed_instrument_link link protocol)
set(allowed_instrument_usb usb link protocol)
set(allowed_instrument_network network protocol)
set(forbidden_instrument_protocol WIDGET PRINT NETWORK SERIAL)
set(forbidden_instrument_link WIDGET PRINT NETWORK)
set(forbidden_instrument_usb WIDGET PRINT NETWORK)
set(forbidden_instrument_network WIDGET PRINT SERIAL)

set(violations "")

# The Qt modules of the list forbidden that header belongs to: appended to violations.
macro(check_modules forbidden shown where header)
  foreach(kind ${${forbidden}})
    set(module ${module_${kind}})
    get_filename_component(name "${header}" NAME)
    if(header MATCHES "^${module}(/|$)" OR (NOT header MATCHES "/" AND name IN_LIST ${kind}_HEADERS)
       OR (kind STREQUAL "WIDGET" AND name MATCHES "^ui_.*\\.h$"))
      list(APPEND violations "${shown}: ${where} may not use ${module} (${header})")
    endif()
  endforeach()
endmacro()

# The headers a source includes, as written between the quotes or brackets.
function(included_headers source out)
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  set(headers "")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" header "${line}")
    list(APPEND headers "${header}")
  endforeach()
  set(${out} "${headers}" PARENT_SCOPE)
endfunction()

foreach(layer platform document instrument plotting printing windows app)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.h)
  foreach(source ${sources})
    included_headers(${source} headers)
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
    foreach(header ${headers})
      # A project header named with its folder.
      if(header MATCHES "^([A-Za-z_]+)/")
        set(folder ${CMAKE_MATCH_1})
        if(folder IN_LIST project_folders AND NOT folder IN_LIST allowed_${layer})
          list(APPEND violations "${shown}: ${layer}/ may not include ${header}")
        endif()
      endif()
      # A header of a Qt module the layer does not link.
      check_modules(forbidden_${layer} "${shown}" "${layer}/" "${header}")
    endforeach()
  endforeach()
endforeach()

foreach(part ${parts_instrument})
  file(GLOB sources ${SOURCE_DIR}/instrument/${part}/*.cpp ${SOURCE_DIR}/instrument/${part}/*.h)
  foreach(source ${sources})
    included_headers(${source} headers)
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
    foreach(header ${headers})
      if(header MATCHES "^instrument/([A-Za-z_]+)/")
        if(NOT CMAKE_MATCH_1 IN_LIST allowed_instrument_${part})
          list(APPEND violations "${shown}: instrument/${part}/ may not include ${header}")
        endif()
      elseif(header MATCHES "^instrument/")
        list(APPEND violations "${shown}: instrument/${part}/ may not include the device manager's ${header}")
      endif()
      check_modules(forbidden_instrument_${part} "${shown}" "instrument/${part}/" "${header}")
    endforeach()
  endforeach()
endforeach()

# Code without Qt: the event search (libAnalysis.so) and the loss calculations below both it and
# the documents, which it compiles in. Besides the C++ standard library the event search may
# include its own headers and platform/TraceMath.h, and TraceMath nothing of the program.
set(allowed_plain_analysis "^analysis/|^platform/TraceMath\\.h$")
set(allowed_plain_platform "^$")
file(GLOB plain_sources ${SOURCE_DIR}/analysis/*.cpp ${SOURCE_DIR}/analysis/*.h
  ${SOURCE_DIR}/platform/TraceMath.cpp ${SOURCE_DIR}/platform/TraceMath.h)
foreach(source ${plain_sources})
  file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
  string(REGEX REPLACE "/.*$" "" folder "${shown}")
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" header "${line}")
    if(header MATCHES "^Q[A-Za-z]")
      list(APPEND violations "${shown}: code without Qt may not include ${header}")
    elseif(header MATCHES "^([A-Za-z_]+)/")
      set(included_folder ${CMAKE_MATCH_1})
      if(included_folder IN_LIST project_folders AND NOT header MATCHES "${allowed_plain_${folder}}")
        list(APPEND violations "${shown}: may not include ${header}")
      endif()
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "Includes across the layers (see the folders' README.md):\n${text}")
endif()
message(STATUS "The layers include only what they may use.")
