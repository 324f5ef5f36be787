# lumvex_prebuilt_library(name [FILE lib.a] [DEFINITIONS ...] [LINK ...]):
# a library built by one of the scripts that build from Debian's source
# packages, under the name the layers link, with its headers and static
# library in the prefix ${lumvex_deps}; without FILE, headers alone.
function(lumvex_prebuilt_library name)
  cmake_parse_arguments(LIB "" "FILE" "DEFINITIONS;LINK" ${ARGN})
  if(LIB_FILE)
    add_library(${name} STATIC IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${lumvex_deps}/lib/${LIB_FILE}")
  else()
    add_library(${name} INTERFACE IMPORTED GLOBAL)
  endif()
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${lumvex_deps}/include"
                                           INTERFACE_COMPILE_DEFINITIONS "${LIB_DEFINITIONS}"
                                           INTERFACE_LINK_LIBRARIES "${LIB_LINK}")
endfunction()
