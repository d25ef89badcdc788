# A test (tests/fit/CMakeLists.txt): the objects compiled from musl's files
# define no external symbol outside the prefix zentrimo_pmath_, and define
# the ten functions fit/portableMath.h declares. An unprefixed one would meet
# the C library's own symbol of that name: a duplicate at link time, or,
# worse, one of the two silently taking the other's place.
#
#   cmake -DNM=nm -DOBJECTS="a.o;b.o" -P checkPortableMathSymbols.cmake
cmake_minimum_required(VERSION 3.18)
if(NOT NM OR NOT OBJECTS)
  message(FATAL_ERROR "usage: cmake -DNM=NM -DOBJECTS=OBJECT;... -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
set(defined)
set(problems)
foreach(object IN LISTS OBJECTS)
  # -g: external symbols only; -P: "name type value size" lines.
  execute_process(COMMAND ${NM} -g -P ${object}
    OUTPUT_VARIABLE symbols RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} ${object} failed: ${errors}")
  endif()
  string(REPLACE "\n" ";" symbols "${symbols}")
  foreach(line IN LISTS symbols)
    if(NOT line MATCHES "^([^ ]+) ([A-Za-z])")
      continue()
    endif()
    set(name ${CMAKE_MATCH_1})
    # U: undefined, taken from elsewhere (the C library's floor and scalbn).
    if(CMAKE_MATCH_2 STREQUAL "U")
      continue()
    endif()
    # AddressSanitizer's marker of a global (clang) carries the global's name.
    string(REGEX REPLACE "^__odr_asan(_gen_|\\.)" "" name ${name})
    if(name MATCHES "^zentrimo_pmath_")
      list(APPEND defined ${name})
    else()
      get_filename_component(file ${object} NAME)
      list(APPEND problems "${file} defines ${name}")
    endif()
  endforeach()
endforeach()
foreach(function exp exp2 log log2 log10 pow hypot sin cos atan)
  if(NOT zentrimo_pmath_${function} IN_LIST defined)
    list(APPEND problems "no object defines zentrimo_pmath_${function}")
  endif()
endforeach()
if(problems)
  list(JOIN problems "\n  " problems)
  message(FATAL_ERROR "The objects of the portable math (fit/portableMath/shim/renames.h gives "
    "every external name the prefix zentrimo_pmath_):\n  ${problems}")
endif()
list(LENGTH defined count)
message(STATUS "${count} external symbols, all zentrimo_pmath_*")
