# The portable math (fit/portableMath.h: exp, exp2, log, log2, log10, pow,
# hypot, sin, cos and atan of the fits, the quantification and the report):
# musl's sources, compiled as they are from the copy Debian's emscripten
# package installs (the same files em++ builds the browser's C library from),
# never copied into this tree.
#
# fit/portableMath/musl.sha256 pins every file used, by SHA-256 (the format
# of sha256sum, paths under ZENTRIMO_MUSL_DIR): configuring stops when one is
# missing or differs, since other bytes could compute other results than the
# browser build and the tests' expected bits. Each file is also a configure
# dependency, so a build after the files changed configures, and checks,
# again. The .c files of the list are the ones compiled.
#
# fit/portableMath/shim holds what is Zentrimo's own: renames.h, read ahead
# of each source (-include), renames every external name to zentrimo_pmath_*
# and keeps the variant without fused multiply-add; fp_arch.h stands where
# musl reads its processor's file. fit/portableMath/README.md says more.
#
# Defines zentrimo_portable_math, an object library the fit library takes in
# (and with it every library that links zentrimo_fit).
set(ZENTRIMO_MUSL_DIR /usr/share/emscripten/system/lib/libc/musl CACHE PATH
  "musl's source tree: the portable math is compiled from its src/math (scripts/install-deps.sh installs Debian's emscripten, which holds it)")

set(portableMathPins ${PROJECT_SOURCE_DIR}/src/fit/fit/portableMath/musl.sha256)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${portableMathPins})
file(STRINGS ${portableMathPins} pinLines)
set(portableMathSources)
set(pinProblems)
foreach(line IN LISTS pinLines)
  if(NOT line MATCHES "^([0-9a-f]+)  (.+)$")
    message(FATAL_ERROR "${portableMathPins}: not a line of SHA-256 and path: '${line}'")
  endif()
  set(pinned ${CMAKE_MATCH_1})
  set(path ${CMAKE_MATCH_2})
  string(LENGTH "${pinned}" pinLength)
  if(NOT pinLength EQUAL 64)
    message(FATAL_ERROR "${portableMathPins}: not a SHA-256 (64 hex digits): '${line}'")
  endif()
  set(file ${ZENTRIMO_MUSL_DIR}/${path})
  if(NOT EXISTS ${file})
    list(APPEND pinProblems "  ${path}: missing")
    continue()
  endif()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(SHA256 ${file} actual)
  if(NOT actual STREQUAL pinned)
    list(APPEND pinProblems "  ${path}: SHA-256 ${actual}, pinned ${pinned}")
  elseif(path MATCHES "^src/math/.*\\.c$")
    list(APPEND portableMathSources ${file})
  endif()
endforeach()
if(pinProblems)
  list(JOIN pinProblems "\n" pinProblems)
  message(FATAL_ERROR "The portable math: musl's sources in ${ZENTRIMO_MUSL_DIR} are not the ones "
    "pinned in fit/portableMath/musl.sha256:\n${pinProblems}\n"
    "Other bytes may compute other results than the browser build and the tests expect. "
    "scripts/install-deps.sh installs Debian's emscripten, which holds the pinned files; "
    "ZENTRIMO_MUSL_DIR names another copy of the same files.")
endif()
if(NOT portableMathSources)
  message(FATAL_ERROR "${portableMathPins} names no source of musl's src/math")
endif()

# NOTICES quotes musl's licence as the pinned COPYRIGHT has it.
file(READ ${ZENTRIMO_MUSL_DIR}/COPYRIGHT muslLicence)
file(READ ${PROJECT_SOURCE_DIR}/NOTICES notices)
string(FIND "${notices}" "${muslLicence}" quoted)
if(quoted EQUAL -1)
  message(FATAL_ERROR "NOTICES does not quote musl's licence (${ZENTRIMO_MUSL_DIR}/COPYRIGHT) as it is")
endif()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/NOTICES)

set(portableMathShim ${PROJECT_SOURCE_DIR}/src/fit/fit/portableMath/shim)
add_library(zentrimo_portable_math OBJECT ${portableMathSources})
target_link_libraries(zentrimo_portable_math PRIVATE zentrimo_flags)
# Quote includes only (-iquote): "libm.h" and "fp_arch.h" from musl's files
# find musl's internal header and the shim's, and no header of musl's can
# stand in for one of the C library's. The shim's folder first.
target_compile_options(zentrimo_portable_math PRIVATE
  "SHELL:-include ${portableMathShim}/renames.h"
  "SHELL:-iquote ${portableMathShim}"
  "SHELL:-iquote ${ZENTRIMO_MUSL_DIR}/src/internal")
# gcc cannot follow that the argument reduction's precision (always double
# here) fills fq before its use.
set_source_files_properties(${ZENTRIMO_MUSL_DIR}/src/math/__rem_pio2_large.c PROPERTIES
  COMPILE_OPTIONS $<$<C_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
# Every source rebuilds when a shim header changes.
set_property(TARGET zentrimo_portable_math APPEND PROPERTY OBJECT_DEPENDS
  ${portableMathShim}/renames.h ${portableMathShim}/fp_arch.h)
