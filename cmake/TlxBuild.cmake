# Build rules shared by every folder of the project.

set(TLX_SANITIZE "" CACHE STRING "Sanitizer build: empty, 'address' (ASan+UBSan) or 'thread' (TSan)")

add_compile_options(-Wall -Wextra)

if(TLX_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(TLX_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT TLX_SANITIZE STREQUAL "")
  message(FATAL_ERROR "TLX_SANITIZE must be empty, 'address' or 'thread', not '${TLX_SANITIZE}'")
endif()

# Adds, in name order, every direct subfolder of the current folder that has a
# CMakeLists.txt. Targets may refer to each other in any order, so a folder that
# only groups others needs no hand-kept list.
function(tlx_add_children)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# tlx_reach_internal_headers(<target> PUBLIC|PRIVATE <lib>...)
# A test program, or a test support library (PUBLIC: for the programs that
# link it), reaches the internal headers of the libraries it tests.
function(tlx_reach_internal_headers target scope)
  foreach(lib IN LISTS ARGN)
    if(TARGET ${lib})
      get_target_property(root ${lib} TLX_INTERNAL_ROOT)
      if(root)
        target_include_directories(${target} ${scope} ${root})
      endif()
    endif()
  endforeach()
endfunction()

# tlx_targets_below(<out> <kinds regex> <folder>...)
# The targets of the given types (SHARED_LIBRARY, MODULE_LIBRARY, ...)
# defined in the folders given (below the project's root) and below them.
function(tlx_targets_below out kinds)
  set(pending ${ARGN})
  list(TRANSFORM pending PREPEND ${CMAKE_SOURCE_DIR}/)
  set(found)
  while(pending)
    list(POP_FRONT pending dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(${kinds})$")
        list(APPEND found ${target})
      endif()
    endforeach()
    get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${children})
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# tlx_add_player_target(<folder>...)
# Adds the target 'player': every shared library, module, program and resource
# bundle defined in the folders given and below them (what they link comes
# along as a dependency).
function(tlx_add_player_target)
  tlx_targets_below(deliverables "SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE|UTILITY" ${ARGN})
  list(FILTER deliverables EXCLUDE REGEX "^(player)$")
  set(kept)
  foreach(target IN LISTS deliverables)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "UTILITY" OR target MATCHES "_bundle$")
      list(APPEND kept ${target})
    endif()
  endforeach()
  add_custom_target(player)
  add_dependencies(player ${kept})
endfunction()

# tlx_tree_root(<out>)
# The top folder of the tree the current folder belongs to (src/, platform/,
# outside/, tests/, bench/): each tree has one include root.
function(tlx_tree_root out)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" top ${folder})
  set(${out} ${PROJECT_SOURCE_DIR}/${top} PARENT_SCOPE)
endfunction()

# tlx_internal_headers(<target>)
# The target includes its internal headers by their path below its tree's
# root ("win32/internal/kernel_object.h",
# "filters/mpeg4/core/bit_reader.h"). The root stays the target's own: no
# other library sees it, only the test programs that link the target
# (tlx_add_gtest), so they can reach what they test.
function(tlx_internal_headers target)
  tlx_tree_root(root)
  target_include_directories(${target} PRIVATE ${root})
  set_property(TARGET ${target} PROPERTY TLX_INTERNAL_ROOT ${root})
endfunction()

# One helper per kind of deliverable (README, "How a deliverable is built"):
#   tlx_add_c_api_library  a library of C functions
#   tlx_add_cxx_library    a library of C++ classes
#   tlx_add_filter_module  a filter module the filter layer loads by file name
#   tlx_add_program        a program
#   tlx_add_headers        the declarations of a deliverable bound at run time
# Each library helper links with the deliverable's export file, a version
# script that names exactly what its public headers declare; the test
# exports.* compares every built library with its file.

# The export file of a library (recorded for the export test) and the link
# options that make it the library's list of exported names.
function(tlx_link_exports target file)
  if(NOT IS_ABSOLUTE ${file})
    set(file ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endif()
  target_link_options(${target} PRIVATE "-Wl,--version-script=${file}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${file})
  set_property(TARGET ${target} PROPERTY TLX_EXPORTS ${file})
endfunction()

# tlx_add_c_api_library(<name> CORE <core> CORE_SOURCES ... [SOURCES ...]
#                       EXPORTS <version script> [LIBS ...] [API_LIBS ...])
# A deliverable with a flat C interface, in two targets:
# - <core>, the deliverable's parts as an object library with hidden symbols.
#   A test program that links it gets every part (linked whole) and the
#   deliverable's internal headers, included by their path below its tree's
#   root (src/: "link/os/task_lib.h").
# - <name> (lib<name>.so): the core's objects and SOURCES, exporting only the
#   names the version script lists (TLX_EXPORT makes them visible first).
# Both export the deliverable's include/ folder. LIBS are what the parts use;
# API_LIBS what the public headers include, passed on to every user.
function(tlx_add_c_api_library name)
  cmake_parse_arguments(L "" "CORE;EXPORTS" "CORE_SOURCES;SOURCES;LIBS;API_LIBS" ${ARGN})
  add_library(${L_CORE} OBJECT ${L_CORE_SOURCES})
  add_library(${name} SHARED $<TARGET_OBJECTS:${L_CORE}> ${L_SOURCES})
  foreach(target ${L_CORE} ${name})
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
    tlx_internal_headers(${target})
  endforeach()
  target_link_libraries(${L_CORE} PUBLIC tlx_export ${L_LIBS} ${L_API_LIBS})
  target_link_libraries(${name} PUBLIC tlx_export ${L_API_LIBS} PRIVATE ${L_LIBS})
  tlx_link_exports(${name} ${L_EXPORTS})
endfunction()

# tlx_add_cxx_library(<name> SOURCES ... EXPORTS <version script>
#                     [LIBS ...] [API_LIBS ...])
# A library of C++ classes (lib<name>.so), in two targets:
# - <name>_parts, an object library of every source. A test program that
#   reaches the library's internal parts links it whole, when nothing else in
#   its process loads the shared library (which would be a second copy).
# - <name>, the shared library of those objects. Its version script names the
#   public classes and functions (patterns of demangled names in an
#   extern "C++" block); every other name stays inside.
# Users get the include/ folder; the internal headers, included by their path
# below the tree's root (as in "engine/engine_ini.h" or
# "resources/internal/module.h"), only reach test programs
# (tlx_add_gtest). LIBS are what the parts use; API_LIBS what the public
# headers include, passed on to every user.
function(tlx_add_cxx_library name)
  cmake_parse_arguments(L "" "EXPORTS" "SOURCES;LIBS;API_LIBS" ${ARGN})
  add_library(${name}_parts OBJECT ${L_SOURCES})
  add_library(${name} SHARED $<TARGET_OBJECTS:${name}_parts>)
  foreach(target ${name}_parts ${name})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
    tlx_internal_headers(${target})
  endforeach()
  target_link_libraries(${name}_parts PUBLIC ${L_LIBS} ${L_API_LIBS})
  target_link_libraries(${name} PUBLIC ${L_API_LIBS} PRIVATE ${L_LIBS})
  tlx_link_exports(${name} ${L_EXPORTS})
endfunction()

# tlx_add_filter_module(<target> FILE <file name> SOURCES ... [LIBS ...]
#                       [EXPORTS <version script>])
# Builds a filter module that the filter layer loads by file name. It exports
# the four module entries only (cmake/filter_module.exports), or what its own
# version script lists.
function(tlx_add_filter_module target)
  cmake_parse_arguments(M "" "FILE;EXPORTS" "SOURCES;LIBS" ${ARGN})
  if(NOT M_EXPORTS)
    set(M_EXPORTS ${PROJECT_SOURCE_DIR}/cmake/filter_module.exports)
  endif()
  add_library(${target} MODULE ${M_SOURCES})
  target_link_libraries(${target} PRIVATE tlx_dshow_module ${M_LIBS})
  # Each module binds to its own entries and templates, whatever else is loaded.
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
  # Nothing else leaves the module: an exported class constant or inline
  # static would be a process-wide unique symbol, and the loader never unmaps
  # a module that defines one, so the module could not be freed.
  tlx_link_exports(${target} ${M_EXPORTS})
  get_filename_component(base ${M_FILE} NAME_WE)
  get_filename_component(suffix ${M_FILE} LAST_EXT)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${base} SUFFIX "${suffix}")
endfunction()

# tlx_add_program(<name> SOURCES ... [LIBS ...])
# A program of the player, in the programs' folder beside the libraries.
function(tlx_add_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
endfunction()

# tlx_add_headers(<name> [LIBS ...])
# The current folder's include/ as the INTERFACE target <name>, for users that
# need a deliverable's declarations only (its interfaces, GUIDs and records)
# because they load it at run time. LIBS are what those headers include.
function(tlx_add_headers name)
  cmake_parse_arguments(H "" "" "LIBS" ${ARGN})
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} INTERFACE ${H_LIBS})
endfunction()

# The headers most sources include, compiled once for each kind of code
# (tlx_add_test_headers, tlx_share_compiled_headers): the standard library's,
# and Qt's string, URL, image, colour, font and path classes, which the window
# layer's public headers bring to the sources of every window.
set(TLX_STD_HEADERS
  <algorithm> <array> <atomic> <chrono> <condition_variable> <cstdint> <cstring>
  <functional> <map> <memory> <mutex> <optional> <set> <string> <thread> <vector>)
set(TLX_QT_HEADERS
  <QString> <QStringList> <QByteArray> <QUrl> <QImage> <QColor> <QFont> <QPainterPath>)

# tlx_add_test_headers()
# The headers every test program includes (GoogleTest, GoogleMock and the
# standard library), compiled once, in the target tlx_test_headers, and with
# Qt's (TLX_QT_HEADERS) in tlx_window_test_headers, for the test programs
# that link Qt Widgets (tlx_share_compiled_headers): parsing them is a
# quarter of a test source's build. A compiled header is only taken by a
# compile with the same code-generation options, so test code is built
# position-independent (-fPIC) throughout, as its Qt users must be; a compile
# that cannot take it says so (-Winvalid-pch) and reads the headers instead.
# Called once, where the test folders' compile options are set.
function(tlx_add_test_headers)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/tlx_test_headers.cpp "")
  foreach(target tlx_test_headers tlx_window_test_headers)
    add_library(${target} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/tlx_test_headers.cpp)
    target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock Threads::Threads)
    target_compile_options(${target} PRIVATE -fPIC)
  endforeach()
  target_link_libraries(tlx_window_test_headers PRIVATE Qt6::Widgets)
  target_precompile_headers(tlx_test_headers PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> ${TLX_STD_HEADERS})
  target_precompile_headers(tlx_window_test_headers PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> ${TLX_STD_HEADERS} ${TLX_QT_HEADERS})
endfunction()

# tlx_compiles_with(<out> <target> <library>)
# TRUE in <out> when <target>'s sources compile with <library>'s usage
# requirements: the target links <library>, or a library it links passes
# <library> on to its users. A link-only entry ($<LINK_ONLY:...>) passes
# nothing to a compile and is not followed.
function(tlx_compiles_with out target library)
  get_target_property(pending ${target} LINK_LIBRARIES)
  set(seen)
  set(found FALSE)
  while(pending)
    list(POP_FRONT pending item)
    if(item STREQUAL library)
      set(found TRUE)
      break()
    endif()
    if(NOT TARGET "${item}" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND pending ${next})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# tlx_reuse_compiled_headers(<target> <headers target>)
# <target>'s sources take the header compiled by <headers target>, except a
# source built with options of its own (the AVX2 kernels): a compiled header
# is only taken under the options it was made with.
function(tlx_reuse_compiled_headers target headers)
  target_precompile_headers(${target} REUSE_FROM ${headers})
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${folder})
    get_source_file_property(options ${source} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
    if(options)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()

# tlx_share_compiled_headers()
# Called once every target is defined. The player's code that links Qt
# Widgets (its windows, and what their headers reach) takes the standard
# library's and Qt's headers (TLX_STD_HEADERS, TLX_QT_HEADERS) compiled once,
# in tlx_window_headers: a window's source spends most of its build reading
# them. Each test program (tlx_add_gtest) takes tlx_test_headers, or
# tlx_window_test_headers when it links Qt Widgets.
function(tlx_share_compiled_headers)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/tlx_window_headers.cpp "")
  add_library(tlx_window_headers OBJECT ${CMAKE_CURRENT_BINARY_DIR}/tlx_window_headers.cpp)
  target_link_libraries(tlx_window_headers PRIVATE Qt6::Widgets)
  target_precompile_headers(tlx_window_headers PRIVATE ${TLX_STD_HEADERS} ${TLX_QT_HEADERS})
  tlx_targets_below(code "OBJECT_LIBRARY|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE"
                    platform outside src)
  foreach(target IN LISTS code)
    tlx_compiles_with(windows ${target} Qt6::Widgets)
    if(windows)
      tlx_reuse_compiled_headers(${target} tlx_window_headers)
    endif()
  endforeach()
  tlx_targets_below(programs EXECUTABLE tests)
  foreach(target IN LISTS programs)
    get_target_property(gtest ${target} TLX_GTEST)
    if(gtest)
      tlx_compiles_with(windows ${target} Qt6::Widgets)
      if(windows)
        tlx_reuse_compiled_headers(${target} tlx_window_test_headers)
      else()
        tlx_reuse_compiled_headers(${target} tlx_test_headers)
      endif()
    endif()
  endforeach()
endfunction()

# tlx_add_gtest(NAME <target> PREFIX <folder> SOURCES ... [LIBS ...] [LABELS ...]
#               [PROPERTIES ...])
# Builds one GoogleTest program and registers each of its tests with CTest as
# "<folder>.<Suite>.<Test>", labelled 'unit' unless LABELS gives one or more
# labels (LABELS peer slow).
function(tlx_add_gtest)
  cmake_parse_arguments(T "" "NAME;PREFIX" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_options(${T_NAME} PRIVATE -fPIC)
  # Its compiled header is chosen once every target is defined.
  set_property(TARGET ${T_NAME} PROPERTY TLX_GTEST ON)
  # Its sources are compiled eight to a unit: a test source spends most of its
  # build on what every source of the program reads again (the compiled
  # header, GoogleTest's templates): the tests' part of a cold build takes
  # about two fifths less. The names a test source keeps to itself must
  # therefore differ from its neighbours' (a clash fails the build, or picks
  # another source's overload): what sources share lives in a header.
  set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  tlx_reach_internal_headers(${T_NAME} PRIVATE ${T_LIBS})
  # A parametrized case is named by its name generator alone, never by the
  # printed bytes of its parameter.
  gtest_discover_tests(${T_NAME}
    TEST_PREFIX ${T_PREFIX}.
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ${T_PROPERTIES})
  # Discovery flattens list-valued properties, so the labels are set on the
  # discovered tests afterwards, from the list of names discovery leaves.
  set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_labels.cmake)
  file(WRITE ${labels_file}
    "if(${T_NAME}_TESTS)\n"
    "  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES LABELS \"${T_LABELS}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
endfunction()

# Resource bundles for the region and the libraries.
include(TlxResourceBundle)
