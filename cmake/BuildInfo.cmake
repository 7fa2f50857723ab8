# The build hash and build time compiled into the program.
execute_process(COMMAND git rev-parse HEAD WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                OUTPUT_VARIABLE ZV_BUILD_HASH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT ZV_BUILD_HASH MATCHES "^[0-9a-f]+$")
  set(ZV_BUILD_HASH "")
endif()
execute_process(COMMAND date +%Y-%m-%d_%I:%M:%S%p OUTPUT_VARIABLE ZV_BUILD_TIME
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(ZV_VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_SOURCE_DIR}/cmake/build_info.h.in ${CMAKE_BINARY_DIR}/generated/build_info.h @ONLY)
