# tlx_pack_data_tables(<target> OUTPUT <folder>
#                      [SCRAMBLED <folder>...] [PLAIN <folder>...])
# Packs a region's data tables for its resource bundle. Each source folder
# holds the tables as UTF-8 text, <TYPE>/<id>.txt, or <TYPE>/<lang>/<id>.txt
# for a table's form in one language; the target <target> packs each with
# the pack tool rcnpack into <OUTPUT>/<TYPE>/[<lang>/]<id>.bin, scrambled
# from the SCRAMBLED folders (the preset remote database) and plain from the
# PLAIN ones (the TV channel tables). A bundle takes the tables as a folder
# made at build time:
#   tlx_add_resource_bundle(<bundle> SOURCE ... GENERATED <OUTPUT> <target>)
# and the target's property TLX_TABLES_FOLDER names <OUTPUT>.
# <OUTPUT> is made anew whenever a text or the tool changes, so it holds
# exactly the tables of the texts there are, and it exists when there are
# none. A missing source folder holds none; a table given twice, or a file
# not named <TYPE>/[<lang>/]<id>.txt, stops the configuration.
function(tlx_pack_data_tables target)
  cmake_parse_arguments(P "" "OUTPUT" "SCRAMBLED;PLAIN" ${ARGN})
  if(NOT P_OUTPUT)
    message(FATAL_ERROR "tlx_pack_data_tables(${target}): OUTPUT names no folder")
  endif()
  set(packs)
  set(texts)
  set(tables)
  set(packed)
  foreach(form IN ITEMS SCRAMBLED PLAIN)
    set(flag)
    if(form STREQUAL "PLAIN")
      set(flag --plain)
    endif()
    foreach(folder IN LISTS P_${form})
      file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${folder} ${folder}/*)
      list(SORT found)
      foreach(text IN LISTS found)
        if(NOT text MATCHES "^([A-Za-z_][A-Za-z0-9_]*)/(([1-9][0-9]*)/)?([0-9]+)\\.txt$")
          message(FATAL_ERROR "tlx_pack_data_tables(${target}): ${folder}/${text} is not named <TYPE>/[<lang>/]<id>.txt")
        endif()
        set(language)
        if(CMAKE_MATCH_3)
          set(language --language ${CMAKE_MATCH_3})
        endif()
        set(table ${CMAKE_MATCH_1}/${CMAKE_MATCH_2}${CMAKE_MATCH_4})
        if(table IN_LIST tables)
          message(FATAL_ERROR "tlx_pack_data_tables(${target}): the table ${table} is given twice")
        endif()
        list(APPEND tables ${table})
        list(APPEND texts ${folder}/${text})
        list(APPEND packed ${P_OUTPUT}/${table}.bin)
        list(APPEND packs COMMAND rcnpack ${flag} ${language} ${folder}/${text} ${P_OUTPUT} ${CMAKE_MATCH_1} ${CMAKE_MATCH_4})
      endforeach()
    endforeach()
  endforeach()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${P_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${P_OUTPUT}
    ${packs}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    # Named, so a bundle that read them is made again in the same build.
    BYPRODUCTS ${packed}
    DEPENDS rcnpack ${texts}
    COMMENT "Packing the data tables of ${target}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${stamp})
  set_property(TARGET ${target} PROPERTY TLX_TABLES_FOLDER ${P_OUTPUT})
endfunction()
