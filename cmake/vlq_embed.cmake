# vlq_embed_resources(TARGET name ROOT folder [PREFIX text] [FILES path...]
#                     [GENERATED manifest [GENERATED_ROOT folder]])
# Builds the static library NAME holding the bytes of resource files and
# their table, which the toolkit's Win32ResFileSystem serves. FILES are paths
# relative to ROOT; the resource path of each is PREFIX followed by it.
# GENERATED names a manifest written at build time that lists more paths, one
# a line, relative to GENERATED_ROOT (the manifest's folder by default); the
# build re-runs when the manifest or any file it lists changes. A program
# that links NAME always gets the table: no reference to it is needed.
function(vlq_embed_resources)
  cmake_parse_arguments(A "" "TARGET;ROOT;PREFIX;GENERATED;GENERATED_ROOT" "FILES" ${ARGN})
  if(NOT A_TARGET)
    message(FATAL_ERROR "vlq_embed_resources needs TARGET")
  endif()
  string(MAKE_C_IDENTIFIER "vlq_embedded_${A_TARGET}" symbol)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${A_TARGET}_table.cc)
  set(depfile ${CMAKE_CURRENT_BINARY_DIR}/${A_TARGET}_table.d)

  set(args --output ${source} --depfile ${depfile} --symbol ${symbol} --prefix "${A_PREFIX}")
  set(depends vlq_embed)
  if(A_FILES)
    if(NOT A_ROOT)
      message(FATAL_ERROR "vlq_embed_resources: FILES need ROOT")
    endif()
    list(APPEND args --root ${A_ROOT} ${A_FILES})
    foreach(f IN LISTS A_FILES)
      list(APPEND depends ${A_ROOT}/${f})
    endforeach()
  endif()
  set(depfile_args "")
  if(A_GENERATED)
    if(NOT A_GENERATED_ROOT)
      get_filename_component(A_GENERATED_ROOT ${A_GENERATED} DIRECTORY)
    endif()
    list(APPEND args --manifest ${A_GENERATED} --manifest-root ${A_GENERATED_ROOT})
    list(APPEND depends ${A_GENERATED})
    set(depfile_args DEPFILE ${depfile})
  endif()

  add_custom_command(
    OUTPUT ${source}
    COMMAND vlq_embed ${args}
    DEPENDS ${depends}
    ${depfile_args}
    COMMENT "Embedding resources of ${A_TARGET}"
    VERBATIM)
  add_library(${A_TARGET} STATIC ${source})
  target_link_libraries(${A_TARGET} PUBLIC vlq)
  # The table registers itself; this keeps its object in every link.
  target_link_options(${A_TARGET} INTERFACE "LINKER:--undefined=${symbol}")
endfunction()
