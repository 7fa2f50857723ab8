# The request explorer: the example requests (examples/) and the HTML
# template engine of the page. Included after zv_front is defined.
pkg_check_modules(CTEMPLATE REQUIRED IMPORTED_TARGET libctemplate)
file(GLOB ZV_EXAMPLE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*.cpp)
target_sources(zv_front PRIVATE ${ZV_EXAMPLE_SOURCES})
target_link_libraries(zv_front PUBLIC PkgConfig::CTEMPLATE)
