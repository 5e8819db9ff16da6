# Small helpers shared by every part's CMakeLists.txt.

# zr_tests(<name> LIBS <targets...> [SOURCES <files...>] [PROPERTIES ...])
# One GoogleTest program per part: by default every tests/*.cpp of the calling
# folder. Tests run from the build's bin folder. OWN_MAIN: the sources bring
# their own main() (one that makes a QApplication first, for example).
function(zr_tests name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "LIBS;SOURCES;ENVIRONMENT" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  endif()
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/testing/support/test_process_environment.cpp
                 ${CMAKE_SOURCE_DIR}/testing/support/font_cache_leak.cpp)
  set(main_lib GTest::gtest_main)
  if(ARG_OWN_MAIN)
    set(main_lib)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest ${main_lib} GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE ZR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # The same environment again for the program itself, so that it runs by
  # hand as under the test command (testing/support/test_process_environment.cpp).
  set(test_environment "ZR_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZR_AUDIO_DEVICE=null;QT_QPA_PLATFORM=offscreen;${ARG_ENVIRONMENT}")
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cpp
    CONTENT "extern const char kZrTestEnvironment[];\nconst char kZrTestEnvironment[] = \"${test_environment}\";\n")
  target_sources(${name} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cpp)
  # The test environment goes through env(1) as the test launcher: the
  # discovered tests' ENVIRONMENT property cannot carry more than one variable.
  find_program(ZR_ENV_PROGRAM env REQUIRED)
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${ZR_ENV_PROGRAM};ZR_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZR_AUDIO_DEVICE=null;QT_QPA_PLATFORM=offscreen;${ARG_ENVIRONMENT}")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS ${name})
endfunction()

# zr_benchmark(<name> SOURCES <files...> LIBS <targets...>)
# Benchmarks are built with the rest but never run by the test command;
# scripts/bench runs every one named in the tree's benchmarks.txt.
function(zr_benchmark name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  if(NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY ZR_BENCHMARK_PROGRAMS ${name})
endfunction()

# zr_fuzzer(<name> SOURCES <files...> LIBS <targets...>)
# libFuzzer programs, kept beside the parsers in fuzz/ folders, with their
# saved inputs in fuzz/corpus/<name>/ beside them (a few dozen at most: the
# seeds and every input that found a fault or new code in a long run).
# In every build the program is also the replay test FuzzReplay.<name>, which
# feeds each file of its corpus to LLVMFuzzerTestOneInput under the build's
# sanitizers: in the ordinary build through a small main() of our own
# (testing/fuzz), with -DZR_FUZZ=ON (clang) through libFuzzer itself.
# scripts/fuzz builds that tree (build/fuzz) and runs the programs named in
# its fuzzers.txt (name and corpus folder, one program a line).
function(zr_fuzzer name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/testing/support/font_cache_leak.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name})
  if(ZR_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_test(NAME FuzzReplay.${name} COMMAND ${name} -runs=0 ${corpus})
  else()
    target_link_libraries(${name} PRIVATE zr_fuzz_replay)
    add_test(NAME FuzzReplay.${name} COMMAND ${name} ${corpus})
  endif()
  set_tests_properties(FuzzReplay.${name} PROPERTIES TIMEOUT 300)
  set_property(GLOBAL APPEND PROPERTY ZR_FUZZ_PROGRAMS "${name}\t${corpus}")
endfunction()

# zr_gst_plugin(<target> FILE <name> SOURCES <files...> LIBS <targets...>)
# A player plug-in: the GStreamer module lib<name>.so in the build tree's
# gst-plugins folder, finding our libraries beside the programs through its
# RPATH (installed: cmake/zr_install.cmake).
function(zr_gst_plugin target)
  cmake_parse_arguments(ARG "" "FILE" "LIBS;SOURCES" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${ARG_FILE}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/gst-plugins
    BUILD_RPATH "$ORIGIN/../bin")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  zr_shipped_program(${target})
  zr_install_gst_plugin(${target})
endfunction()

# zr_shipped_program(<target>...)
# A program or plug-in that users run: at the end of the configure step the
# build refuses it when any target it links, directly or through other
# targets, is defined under the source tree's testing/ folder (stand-ins,
# doubles and recording fakes serve the tests alone).
function(zr_shipped_program)
  set_property(GLOBAL APPEND PROPERTY ZR_SHIPPED_PROGRAMS ${ARGN})
endfunction()

# The items a target links (targets, or names of libraries that are none),
# LINK_ONLY ones unwrapped; other generator expressions and the directory
# markers of links made from other folders are left out.
function(zr_link_items target out)
  set(linked)
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(items ${target} ${property})
    if(NOT items)
      continue()
    endif()
    foreach(item IN LISTS items)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.+)>$" "\\1" item "${item}")
      if(item MATCHES "^\\$<" OR item MATCHES "^::@")
        continue()
      endif()
      list(APPEND linked ${item})
    endforeach()
  endforeach()
  set(${out} ${linked} PARENT_SCOPE)
endfunction()

# The targets a target links, LINK_ONLY ones unwrapped.
function(zr_linked_targets target out)
  zr_link_items(${target} items)
  set(linked)
  foreach(item IN LISTS items)
    if(TARGET ${item})
      list(APPEND linked ${item})
    endif()
  endforeach()
  set(${out} ${linked} PARENT_SCOPE)
endfunction()

# zr_link_closure(<out> <target>...): the targets given and every target of
# this tree they link, directly or through other targets (aliases resolved,
# imported targets left out).
function(zr_link_closure out)
  set(pending ${ARGN})
  set(seen)
  set(closure)
  while(pending)
    list(POP_FRONT pending item)
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(imported ${item} IMPORTED)
    if(imported)
      continue()
    endif()
    list(APPEND closure ${item})
    zr_linked_targets(${item} linked)
    list(APPEND pending ${linked})
  endwhile()
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

function(zr_check_shipped_programs)
  get_property(programs GLOBAL PROPERTY ZR_SHIPPED_PROGRAMS)
  cmake_path(SET testing_dir NORMALIZE "${CMAKE_SOURCE_DIR}/testing")
  foreach(program IN LISTS programs)
    if(NOT TARGET ${program})
      message(FATAL_ERROR "zr_shipped_program: ${program} is no target")
    endif()
    zr_link_closure(closure ${program})
    foreach(item IN LISTS closure)
      get_target_property(dir ${item} SOURCE_DIR)
      cmake_path(IS_PREFIX testing_dir "${dir}" NORMALIZE under_testing)
      if(under_testing)
        message(FATAL_ERROR "The shipped program ${program} links the test target ${item} (from ${dir}); "
                            "a shipped program links the real libraries only.")
      endif()
    endforeach()
  endforeach()
endfunction()

# Checked once every folder has defined its targets.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zr_check_shipped_programs)

# zr_window_free_folder()
# The calling folder holds no window code: at the end of the configure step
# the build refuses any library defined in it or below it that links a window
# library (Qt Widgets, or a target that links it: platform/ui, the shared
# controls, the playback pane, ...), directly or through other targets. The
# folder's programs are its tests, fuzzers and benchmarks: they may link the
# tools that stand in for recorders, which have windows of their own.
function(zr_window_free_folder)
  set_property(GLOBAL APPEND PROPERTY ZR_WINDOW_FREE_FOLDERS ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# Every target defined in dir and the folders below it.
function(zr_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    zr_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The first chain of links from target to the window toolkit, as
# "a -> b -> Qt6::Widgets"; empty when it links none. The toolkit is told by
# name: Qt's imported targets are seen only in the folders that find Qt.
function(zr_window_link_chain target out)
  set(pending ${target})
  set(seen)
  string(MAKE_C_IDENTIFIER "${target}" key)
  set(chain_${key} ${target})
  # Counted, not tested: a list whose last item ends in -NOTFOUND reads as false.
  list(LENGTH pending count)
  while(count GREATER 0)
    list(POP_FRONT pending item)
    list(LENGTH pending count)
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    string(MAKE_C_IDENTIFIER "${item}" key)
    if(item MATCHES "^Qt[0-9]*::([A-Za-z]*Widgets|PrintSupport)$")
      string(REPLACE ";" " -> " chain "${chain_${key}}")
      set(${out} "${chain}" PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET ${item})
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    get_target_property(imported ${item} IMPORTED)
    if(imported)
      continue()
    endif()
    zr_link_items(${item} linked)
    foreach(next IN LISTS linked)
      string(MAKE_C_IDENTIFIER "${next}" next_key)
      if(NOT DEFINED chain_${next_key})
        set(chain_${next_key} ${chain_${key}} ${next})
      endif()
    endforeach()
    list(APPEND pending ${linked})
    list(LENGTH pending count)
  endwhile()
  set(${out} "" PARENT_SCOPE)
endfunction()

function(zr_check_window_free_folders)
  get_property(dirs GLOBAL PROPERTY ZR_WINDOW_FREE_FOLDERS)
  foreach(dir IN LISTS dirs)
    cmake_path(RELATIVE_PATH dir BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE folder)
    zr_targets_below(${dir} targets)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE" OR type STREQUAL "UTILITY")
        continue()
      endif()
      zr_window_link_chain(${target} chain)
      if(chain)
        message(SEND_ERROR "The target ${target} in ${folder} links a window library (${chain}); "
                            "nothing in ${folder} links window code.")
      endif()
    endforeach()
  endforeach()
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zr_check_window_free_folders)

# zr_ui_pch(<target>)
# The Qt-heavy targets share one precompiled platform/ui/ui_pch.h, made by a
# target of its own that defines nothing but what Qt's targets define (the
# compiler refuses a precompiled header made with a macro the user lacks).
# Each precompiled Qt header is some 300 MB, so one per target would fill the
# disk of a small build machine. -Winvalid-pch reports a target whose flags
# do not fit the shared header (the compiler then reads the header's text).
function(zr_ui_pch target)
  if(NOT TARGET zr_ui_pch)
    set(source ${CMAKE_BINARY_DIR}/zr_ui_pch.cpp)
    file(GENERATE OUTPUT ${source} CONTENT "// Only makes the shared precompiled header.\n")
    add_library(zr_ui_pch OBJECT ${source})
    target_link_libraries(zr_ui_pch PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport)
    target_precompile_headers(zr_ui_pch PRIVATE ${CMAKE_SOURCE_DIR}/platform/ui/ui_pch.h)
  endif()
  target_precompile_headers(${target} REUSE_FROM zr_ui_pch)
  target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()
