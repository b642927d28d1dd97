# cpp-httplib's compiled library (the loopback server of the simulation), as a target. Debian ships it
# without a CMake package; the same lookup serves the build tree and the installed package.
if(NOT TARGET PitstopDeps::httplib)
  find_library(PITSTOP_HTTPLIB_LIBRARY NAMES cpp-httplib)
  find_path(PITSTOP_HTTPLIB_INCLUDE_DIR NAMES httplib.h)
  if(NOT PITSTOP_HTTPLIB_LIBRARY OR NOT PITSTOP_HTTPLIB_INCLUDE_DIR)
    message(FATAL_ERROR "pitstop: cpp-httplib not found (Debian: libcpp-httplib-dev)")
  endif()
  add_library(PitstopDeps::httplib UNKNOWN IMPORTED GLOBAL)
  set_target_properties(PitstopDeps::httplib PROPERTIES
    IMPORTED_LOCATION ${PITSTOP_HTTPLIB_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${PITSTOP_HTTPLIB_INCLUDE_DIR})
endif()
