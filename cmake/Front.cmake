# Front end: the built-in web files of the server, compressed with gzip at
# build time and embedded in zv_front.
#
# The files are the site's own (data/, embedded under their own paths) and the
# browser libraries that npm installs from package-lock.json into
# node_modules/ (setup.sh runs `npm ci`), embedded under data/static/.

# The tool that compresses the files and writes the table.
add_executable(zv_bindata_gen ${CMAKE_SOURCE_DIR}/bindata_gen.cpp)
target_compile_definitions(zv_bindata_gen PRIVATE ZV_BINDATA_GEN_MAIN)
target_link_libraries(zv_bindata_gen PRIVATE ZLIB::ZLIB)

set(ZV_BINDATA_DIR ${CMAKE_BINARY_DIR}/generated/bindata)
set(ZV_BINDATA_MANIFEST "")
set(ZV_BINDATA_INPUTS "")

# Adds one file under the embedded path `name`.
macro(zv_embed name source)
  string(APPEND ZV_BINDATA_MANIFEST "${name}\t${source}\n")
  list(APPEND ZV_BINDATA_INPUTS ${source})
endmacro()

# Adds every file below `dir` under `prefix` + its path relative to `dir`.
macro(zv_embed_tree prefix dir)
  file(GLOB_RECURSE _zv_files RELATIVE ${dir} CONFIGURE_DEPENDS ${dir}/*)
  list(SORT _zv_files)
  foreach(_zv_rel IN LISTS _zv_files)
    zv_embed("${prefix}${_zv_rel}" "${dir}/${_zv_rel}")
  endforeach()
endmacro()

# The site's own files: style sheet, fonts.css, logo, and what the explorer
# page adds (script, templates).
zv_embed_tree("data/" ${CMAKE_SOURCE_DIR}/data)

set(ZV_NODE ${CMAKE_SOURCE_DIR}/node_modules)
if(EXISTS ${ZV_NODE}/jquery/dist/jquery.min.js)
  zv_embed("data/static/jquery-2.1.4.min.js" ${ZV_NODE}/jquery/dist/jquery.min.js)

  # Bootstrap 3.3.5: style sheets with their maps, Glyphicons, scripts.
  zv_embed_tree("data/static/bootstrap/css/" ${ZV_NODE}/bootstrap/dist/css)
  zv_embed_tree("data/static/bootstrap/fonts/" ${ZV_NODE}/bootstrap/dist/fonts)
  zv_embed_tree("data/static/bootstrap/js/" ${ZV_NODE}/bootstrap/dist/js)

  # highlight.js and its "mono-blue" theme.
  zv_embed("data/static/js/highlight.min.js" ${ZV_NODE}/@highlightjs/cdn-assets/highlight.min.js)
  zv_embed("data/static/css/mono-blue.css" ${ZV_NODE}/@highlightjs/cdn-assets/styles/mono-blue.css)

  # The Ace editor with the run-time scripts it loads by name.
  zv_embed_tree("data/static/ace/" ${ZV_NODE}/ace-builds/src-min-noconflict)

  # Lato, weights 400 and 700, with the typeface's terms.
  foreach(_zv_pair "Lato-regular;Lato-Regular" "Lato-700;Lato-Bold")
    list(GET _zv_pair 0 _zv_dir)
    list(GET _zv_pair 1 _zv_src)
    foreach(_zv_ext eot ttf woff woff2)
      zv_embed("data/static/fonts/${_zv_dir}/${_zv_dir}.${_zv_ext}"
               ${ZV_NODE}/lato-webfont/fonts/${_zv_src}.${_zv_ext})
    endforeach()
    zv_embed("data/static/fonts/${_zv_dir}/OFL.txt" ${ZV_NODE}/lato-webfont/OFL.txt)
  endforeach()
else()
  message(WARNING "node_modules/ is missing (run `npm ci`): the browser libraries are left out of the "
                  "built-in files")
endif()

# Written only when it changes, so that an unchanged list rebuilds nothing.
file(CONFIGURE OUTPUT ${ZV_BINDATA_DIR}/manifest.txt CONTENT "${ZV_BINDATA_MANIFEST}" @ONLY)

add_custom_command(
  OUTPUT ${ZV_BINDATA_DIR}/bindata.bin ${ZV_BINDATA_DIR}/bindata_table.cpp
  COMMAND zv_bindata_gen ${ZV_BINDATA_DIR}/manifest.txt ${ZV_BINDATA_DIR}/bindata.bin
          ${ZV_BINDATA_DIR}/bindata_table.cpp
  DEPENDS zv_bindata_gen ${ZV_BINDATA_DIR}/manifest.txt ${ZV_BINDATA_INPUTS}
  COMMENT "Compressing the built-in web files"
  VERBATIM)
target_sources(zv_front PRIVATE ${ZV_BINDATA_DIR}/bindata_table.cpp)
set_source_files_properties(${ZV_BINDATA_DIR}/bindata_table.cpp PROPERTIES
  OBJECT_DEPENDS ${ZV_BINDATA_DIR}/bindata.bin)
target_include_directories(zv_front PUBLIC ${CMAKE_SOURCE_DIR})

# A stand-in for a slow carrier in the load benchmark: the same HTTP server
# whose one handler waits a fixed time (bench/server_load.sh).
if(ZV_BENCH AND NOT ZV_SANITIZE AND EXISTS ${CMAKE_SOURCE_DIR}/bench/server_delay.cpp)
  add_executable(zv_server_delay ${CMAKE_SOURCE_DIR}/bench/server_delay.cpp)
  target_link_libraries(zv_server_delay PRIVATE zv_front)
endif()

# The server tests run the built program: build it before them.
function(zv_front_test_dependencies)
  if(TARGET test_server)
    add_dependencies(test_server zolverastone)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zv_front_test_dependencies)
