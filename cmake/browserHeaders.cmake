# The header-only libraries of the browser build, taken from the host.
#
# em++ searches only its own sysroot for packages, and the host's include
# folder cannot simply be added to its search path: the host's C library
# headers (stdio.h, math.h, ...) would then stand before em++'s own. So the
# build folder gets a folder of links to each header-only library alone, and
# the targets the native build finds as packages are declared on it with the
# settings the packages' own targets carry.
set(ZENTRIMO_HOST_INCLUDE_DIR /usr/include CACHE PATH
  "Host folder holding fmt, fast_float, Boost.Math, nlohmann/json and CLI11 (browser build)")

set(hostHeaders ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${hostHeaders})
foreach(library fmt fast_float boost nlohmann CLI)
  if(NOT IS_DIRECTORY ${ZENTRIMO_HOST_INCLUDE_DIR}/${library})
    message(FATAL_ERROR "Browser build: ${ZENTRIMO_HOST_INCLUDE_DIR}/${library} not found "
      "(scripts/install-deps.sh installs it; ZENTRIMO_HOST_INCLUDE_DIR names another folder)")
  endif()
  file(CREATE_LINK ${ZENTRIMO_HOST_INCLUDE_DIR}/${library} ${hostHeaders}/${library} SYMBOLIC)
endforeach()

# Imported targets: their include folders are system folders, so warnings in
# the libraries' headers stay out of the build's own.
add_library(fmt::fmt-header-only INTERFACE IMPORTED)
set_target_properties(fmt::fmt-header-only PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${hostHeaders}
  INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${hostHeaders})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${hostHeaders})
set(FAST_FLOAT_INCLUDE_DIR ${hostHeaders} CACHE PATH "fast_float's include folder")
set(BOOST_MATH_INCLUDE_DIR ${hostHeaders} CACHE PATH "Boost.Math's include folder")
