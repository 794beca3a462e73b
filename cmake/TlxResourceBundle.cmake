# tlx_add_resource_bundle(<name> SOURCE <folder> [<folder>...]
#                         [GENERATED <folder> <target> [<folder> <target>...]]
#                         [INVENTORY <tsv> MODULE <region|common|shell>]
#                         [FILE_URLS <id>=<path>...]
#                         [EMBED <library> SYMBOL <symbol>]
#                         [OUTPUT_DIRECTORY <folder>] [OUTPUT_NAME <file name>])
# Builds the resource bundle <name>.rcc from source folders laid out as
# strings/<lang>.json, dialogs/<id>.json, menus/<id>.json, BITMAP/<id>.png,
# IMAGE/<id>.png, ICON/<id>.png and <TYPE>/<id>.bin, any of them also as
# <TYPE>/<lang>/<id>...; a source folder's skins/ holds the skin tables its
# pictures are drawn from (tlx_add_skins) and is not packed. The folders are
# merged in the order given, the SOURCE folders first, then the GENERATED
# ones: a later folder's file stands in for an earlier one's of the same path
# below its folder. A SOURCE folder is in the source tree and read when CMake
# configures; a GENERATED folder is made at build time by its <target>, which
# is built first, and read when the bundle is staged; the bundle is staged
# again whenever a file of it changes. With an inventory, the module's
# pending strings and bitmaps get stand-ins (outside/resources/tools/
# make_bundle.py). Each FILE_URLS entry makes string <id> the file URL of
# <path>, a value of the build that no string table holds. The bundle lands beside the programs as <name>.rcc, built
# by the target <name>_bundle, or in OUTPUT_DIRECTORY as OUTPUT_NAME.rcc; with
# EMBED it is compiled into <library> instead, as the bytes <symbol> and their
# size <symbol>_size.
function(tlx_add_resource_bundle name)
  cmake_parse_arguments(B "" "INVENTORY;MODULE;EMBED;SYMBOL;OUTPUT_DIRECTORY;OUTPUT_NAME" "SOURCE;GENERATED;FILE_URLS"
                        ${ARGN})
  if(NOT B_SOURCE)
    message(FATAL_ERROR "tlx_add_resource_bundle(${name}): SOURCE names no folder")
  endif()
  list(LENGTH B_GENERATED generated_length)
  math(EXPR odd "${generated_length} % 2")
  if(odd)
    message(FATAL_ERROR "tlx_add_resource_bundle(${name}): GENERATED takes pairs of a folder and its target")
  endif()
  find_package(Qt6 REQUIRED COMPONENTS Core)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(tool ${PROJECT_SOURCE_DIR}/outside/resources/tools/make_bundle.py)
  set(stage ${CMAKE_CURRENT_BINARY_DIR}/${name}_stage)
  set(sources)
  set(folder_args)
  foreach(folder IN LISTS B_SOURCE)
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS ${folder}/*)
    list(APPEND sources ${folder_sources})
    list(APPEND folder_args --source ${folder})
  endforeach()
  set(generators)
  while(B_GENERATED)
    list(POP_FRONT B_GENERATED folder target)
    list(APPEND folder_args --generated ${folder})
    list(APPEND generators ${target})
  endwhile()
  set(inventory_args)
  if(B_INVENTORY)
    set(inventory_args --inventory ${B_INVENTORY} --module ${B_MODULE})
  endif()
  foreach(url IN LISTS B_FILE_URLS)
    list(APPEND inventory_args --file-url ${url})
  endforeach()
  if(B_EMBED)
    set(B_OUTPUT_DIRECTORY ${stage})
    set(bundle ${stage}/${name}.rcc)
  else()
    if(NOT B_OUTPUT_DIRECTORY)
      set(B_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
    endif()
    if(NOT B_OUTPUT_NAME)
      set(B_OUTPUT_NAME ${name})
    endif()
    set(bundle ${B_OUTPUT_DIRECTORY}/${B_OUTPUT_NAME}.rcc)
  endif()
  add_custom_command(OUTPUT ${bundle}
    COMMAND Python3::Interpreter ${tool} qrc ${folder_args} --stage ${stage} ${inventory_args}
            --depfile ${stage}/bundle.d --target ${bundle}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${B_OUTPUT_DIRECTORY}
    COMMAND Qt6::rcc --binary --no-compress ${stage}/bundle.qrc -o ${bundle}
    DEPENDS ${tool} ${sources} ${B_INVENTORY} ${generators}
    # The generated folders' files are known only once they are made: the
    # stage lists every file it took, with the folders, in this file.
    DEPFILE ${stage}/bundle.d
    COMMENT "Building the resource bundle ${name}"
    VERBATIM)
  if(B_EMBED)
    set(cpp ${stage}/${name}.cpp)
    add_custom_command(OUTPUT ${cpp}
      COMMAND Python3::Interpreter ${tool} embed --bundle ${bundle} --symbol ${B_SYMBOL} --output ${cpp}
      DEPENDS ${tool} ${bundle}
      VERBATIM)
    target_sources(${B_EMBED} PRIVATE ${cpp})
  else()
    add_custom_target(${name}_bundle ALL DEPENDS ${bundle})
  endif()
endfunction()

# tlx_add_skins(<name> FACE <face> TABLES <table.json>...)
# Draws the pictures of the skin tables (outside/resources/tools/skin/
# skin_tables.md) with the skin renderer, in the UI face <face>, into the
# folder ${CMAKE_CURRENT_BINARY_DIR}/<name>, made by the target <name>: pass
# both to tlx_add_resource_bundle's GENERATED. Beside the folder the renderer
# writes the contact sheets <name>_<lang>.png for review and the manifest
# <name>.json, whose path the target's property TLX_SKIN_MANIFEST gives.
function(tlx_add_skins name)
  cmake_parse_arguments(S "" "FACE" "TABLES" ${ARGN})
  if(NOT S_FACE OR NOT S_TABLES)
    message(FATAL_ERROR "tlx_add_skins(${name}): FACE and TABLES are required")
  endif()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${name})
  set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${name}.json)
  add_custom_command(OUTPUT ${manifest}
    COMMAND skinrender --face ${S_FACE} --output ${folder}
            --sheet ${CMAKE_CURRENT_BINARY_DIR}/${name} --manifest ${manifest} ${S_TABLES}
    DEPENDS skinrender ${S_TABLES}
    COMMENT "Drawing the pictures of ${name}"
    VERBATIM)
  add_custom_target(${name} DEPENDS ${manifest})
  set_property(TARGET ${name} PROPERTY TLX_SKIN_MANIFEST ${manifest})
endfunction()
