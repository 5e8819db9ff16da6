# The installed layout: programs in bin/, our shared libraries and the
# libraries loaded by name in lib/zr-suite/ (found through the RPATH), the
# player plug-ins in the multiarch gstreamer-1.0/ folder where GStreamer looks
# by itself, and the read-only data in share/zr-suite/.
include(GNUInstallDirs)
set(ZR_INSTALL_BIN_DIR ${CMAKE_INSTALL_BINDIR})
set(ZR_INSTALL_LIBRARY_DIR lib/zr-suite)
set(ZR_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/zr-suite)
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(ZR_INSTALL_GST_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/gstreamer-1.0)
else()
  set(ZR_INSTALL_GST_DIR lib/gstreamer-1.0)
endif()

# The ways between the folders, as the RPATHs and the programs take them.
function(zr_install_relative out from to)
  file(RELATIVE_PATH relative /prefix/${from} /prefix/${to})
  set(${out} ${relative} PARENT_SCOPE)
endfunction()
zr_install_relative(ZR_INSTALL_BIN_TO_LIBRARIES ${ZR_INSTALL_BIN_DIR} ${ZR_INSTALL_LIBRARY_DIR})
zr_install_relative(ZR_INSTALL_GST_TO_LIBRARIES ${ZR_INSTALL_GST_DIR} ${ZR_INSTALL_LIBRARY_DIR})
zr_install_relative(ZR_INSTALL_LIBRARIES_TO_DATA ${ZR_INSTALL_LIBRARY_DIR} ${ZR_INSTALL_DATA_DIR})
get_filename_component(ZR_INSTALL_LIBRARY_FOLDER_NAME ${ZR_INSTALL_LIBRARY_DIR} NAME)

# zr_install_program(<target>...): programs a user runs, into bin/.
function(zr_install_program)
  set_property(GLOBAL APPEND PROPERTY ZR_INSTALL_PROGRAMS ${ARGN})
endfunction()

# zr_install_loaded_by_name(<target>...): libraries no program links but
# one loads by name from the suite's library folder.
function(zr_install_loaded_by_name)
  set_property(GLOBAL APPEND PROPERTY ZR_INSTALL_LOADED_BY_NAME ${ARGN})
endfunction()

# zr_install_gst_plugin(<target>): a player plug-in, into the GStreamer folder.
function(zr_install_gst_plugin target)
  set_property(GLOBAL APPEND PROPERTY ZR_INSTALL_GST_PLUGINS ${target})
endfunction()

# Once every folder has defined its targets: the rules for the programs,
# plug-ins and libraries named above and for every shared library of ours
# that they link, directly or through other targets.
function(zr_install_rules)
  get_property(programs GLOBAL PROPERTY ZR_INSTALL_PROGRAMS)
  get_property(by_name GLOBAL PROPERTY ZR_INSTALL_LOADED_BY_NAME)
  get_property(plugins GLOBAL PROPERTY ZR_INSTALL_GST_PLUGINS)
  zr_link_closure(closure ${programs} ${by_name} ${plugins})
  set(libraries ${by_name})
  foreach(item IN LISTS closure)
    get_target_property(type ${item} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      list(APPEND libraries ${item})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES libraries)

  set_target_properties(${programs} PROPERTIES INSTALL_RPATH "$ORIGIN/${ZR_INSTALL_BIN_TO_LIBRARIES}")
  install(TARGETS ${programs} RUNTIME DESTINATION ${ZR_INSTALL_BIN_DIR})
  set_target_properties(${libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${libraries} LIBRARY DESTINATION ${ZR_INSTALL_LIBRARY_DIR})
  set_target_properties(${plugins} PROPERTIES INSTALL_RPATH "$ORIGIN/${ZR_INSTALL_GST_TO_LIBRARIES}")
  install(TARGETS ${plugins} LIBRARY DESTINATION ${ZR_INSTALL_GST_DIR})

  # What the install test runs from the installed tree.
  set(names)
  foreach(program IN LISTS programs)
    list(APPEND names $<TARGET_FILE_NAME:${program}>)
  endforeach()
  set(plugin_files)
  foreach(plugin IN LISTS plugins)
    list(APPEND plugin_files $<TARGET_FILE_NAME:${plugin}>)
  endforeach()
  list(JOIN names " " names)
  list(JOIN plugin_files " " plugin_files)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/installed_parts.sh CONTENT
    "programs='${names}'\nplugins='${plugin_files}'\nbin_dir='${ZR_INSTALL_BIN_DIR}'\nlibrary_dir='${ZR_INSTALL_LIBRARY_DIR}'\ngst_dir='${ZR_INSTALL_GST_DIR}'\ndata_dir='${ZR_INSTALL_DATA_DIR}'\n")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zr_install_rules)
