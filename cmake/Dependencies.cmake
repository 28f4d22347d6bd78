# The third-party libraries that scripts/build-deps.sh cross-builds into QBVNFLAC_DEPS,
# as imported targets:
#   deps::ogg, deps::flac    libogg and libFLAC (static; FLAC__NO_DLL for consumers)
#   deps::tinyxml            TinyXML, STL build (TIXML_USE_STL for consumers)
#   deps::swresample         libswresample over libavutil (static)
# The cache joins the toolchain's find root, so only cross-built libraries are found.

set(QBVNFLAC_DEPS "" CACHE PATH "Prefix of the cross-built third-party libraries")
if(NOT QBVNFLAC_DEPS OR NOT IS_DIRECTORY "${QBVNFLAC_DEPS}/include")
  message(FATAL_ERROR "QBVNFLAC_DEPS (${QBVNFLAC_DEPS}) holds no built libraries: "
                      "run scripts/setup.sh, or scripts/test.sh, which passes it")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${QBVNFLAC_DEPS}")

# One static library with its headers; extra arguments are the usage requirements.
function(qbvnflac_import_dependency name library header)
  cmake_parse_arguments(ARG "" "" "DEFINITIONS;LINK" ${ARGN})
  find_library(QBVNFLAC_${name}_LIBRARY NAMES ${library} PATHS "${QBVNFLAC_DEPS}/lib"
               NO_DEFAULT_PATH)
  find_path(QBVNFLAC_${name}_INCLUDE NAMES ${header} PATHS "${QBVNFLAC_DEPS}/include"
            NO_DEFAULT_PATH)
  if(NOT QBVNFLAC_${name}_LIBRARY OR NOT QBVNFLAC_${name}_INCLUDE)
    message(FATAL_ERROR "${name} (lib${library}.a, ${header}) is missing from "
                        "${QBVNFLAC_DEPS}: run scripts/setup.sh")
  endif()
  add_library(deps::${name} STATIC IMPORTED GLOBAL)
  set_target_properties(deps::${name} PROPERTIES
    IMPORTED_LOCATION "${QBVNFLAC_${name}_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${QBVNFLAC_${name}_INCLUDE}"
    INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINITIONS}"
    INTERFACE_LINK_LIBRARIES "${ARG_LINK}")
endfunction()

qbvnflac_import_dependency(ogg ogg ogg/ogg.h)
qbvnflac_import_dependency(flac FLAC FLAC/stream_decoder.h
  DEFINITIONS FLAC__NO_DLL LINK deps::ogg)
qbvnflac_import_dependency(tinyxml tinyxml tinyxml.h DEFINITIONS TIXML_USE_STL)
qbvnflac_import_dependency(avutil avutil libavutil/avutil.h LINK bcrypt)
qbvnflac_import_dependency(swresample swresample libswresample/swresample.h
  LINK deps::avutil)
