# Turns a folder of files into a generated C++ source that holds every file's bytes,
# its path relative to the folder and its MIME type, so the executable can serve them
# without touching the disk.
#
# lumora_embed(OUTPUT <file.cpp> FUNCTION <name> ROOT <folder>)
#   Generates <file.cpp> defining `std::span<const lumora::gtk::Asset> <name>()` (see
#   src/hosts/gtk/assets.h). The source is regenerated whenever one of the files changes;
#   adding or removing a file re-runs the configure step (the list is globbed with
#   CONFIGURE_DEPENDS).
#
# Script mode (cmake -P Embed.cmake) does the generation itself.

if(CMAKE_SCRIPT_MODE_FILE)
  function(lumora_embed_mime file out)
    get_filename_component(ext "${file}" LAST_EXT)
    string(TOLOWER "${ext}" ext)
    set(utf8 "; charset=utf-8")
    if(ext STREQUAL ".html")
      set(mime "text/html${utf8}")
    elseif(ext STREQUAL ".js" OR ext STREQUAL ".mjs")
      set(mime "text/javascript${utf8}")
    elseif(ext STREQUAL ".css")
      set(mime "text/css${utf8}")
    elseif(ext STREQUAL ".txt")
      set(mime "text/plain${utf8}")
    elseif(ext STREQUAL ".json" OR ext STREQUAL ".map")
      set(mime "application/json")
    elseif(ext STREQUAL ".svg")
      set(mime "image/svg+xml")
    elseif(ext STREQUAL ".png")
      set(mime "image/png")
    elseif(ext STREQUAL ".jpg" OR ext STREQUAL ".jpeg")
      set(mime "image/jpeg")
    elseif(ext STREQUAL ".gif")
      set(mime "image/gif")
    elseif(ext STREQUAL ".webp")
      set(mime "image/webp")
    elseif(ext STREQUAL ".ico")
      set(mime "image/x-icon")
    elseif(ext STREQUAL ".woff")
      set(mime "font/woff")
    elseif(ext STREQUAL ".woff2")
      set(mime "font/woff2")
    elseif(ext STREQUAL ".ttf")
      set(mime "font/ttf")
    elseif(ext STREQUAL ".otf")
      set(mime "font/otf")
    elseif(ext STREQUAL ".wasm")
      set(mime "application/wasm")
    else()
      set(mime "application/octet-stream")
    endif()
    set(${out} "${mime}" PARENT_SCOPE)
  endfunction()

  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${ROOT}" "${ROOT}/*")
  list(SORT files)
  set(body "// Generated from ${ROOT}; do not edit.\n#include \"hosts/gtk/assets.h\"\n\n")
  string(APPEND body "namespace lumora::gtk {\nnamespace {\n")
  set(rows "")
  set(n 0)
  foreach(rel ${files})
    file(READ "${ROOT}/${rel}" hex HEX)
    string(LENGTH "${hex}" hexlen)
    math(EXPR size "${hexlen} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    # A zero-length file still needs one element to form a valid array.
    if(size EQUAL 0)
      set(bytes "0x00,")
    endif()
    string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
    string(APPEND body "const unsigned char kData${n}[] = {\n${bytes}};\n")
    lumora_embed_mime("${rel}" mime)
    string(APPEND rows "    {\"${rel}\", \"${mime}\", {kData${n}, ${size}}},\n")
    math(EXPR n "${n} + 1")
  endforeach()
  if(n EQUAL 0)
    message(FATAL_ERROR "lumora_embed: ${ROOT} holds no files")
  endif()
  string(APPEND body "const Asset kAssets[] = {\n${rows}};\n}  // namespace\n\n")
  string(APPEND body "std::span<const Asset> ${FUNCTION}() { return kAssets; }\n\n}  // namespace lumora::gtk\n")
  file(WRITE "${OUTPUT}" "${body}")
  return()
endif()

set(LUMORA_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(lumora_embed)
  cmake_parse_arguments(ARG "" "OUTPUT;FUNCTION;ROOT" "" ${ARGN})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${ARG_ROOT}/*")
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -DROOT=${ARG_ROOT} -DOUTPUT=${ARG_OUTPUT} -DFUNCTION=${ARG_FUNCTION}
            -P ${LUMORA_EMBED_SCRIPT}
    DEPENDS ${files} ${LUMORA_EMBED_SCRIPT}
    COMMENT "Embedding ${ARG_ROOT}"
    VERBATIM)
endfunction()
