# spinewise_qt_library(NAME SOURCES ... LIBS ...): a static library of the
# listed sources with moc (each header beside its source is scanned), linked
# to LIBS, with src/ as its include root.
function(spinewise_qt_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  spinewise_warnings(${name})
endfunction()
