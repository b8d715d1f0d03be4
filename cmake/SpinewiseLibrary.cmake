# spinewise_library(NAME [QT] [MODULE] SOURCES ... [DEPS ...] [PRIVATE_DEPS ...]):
# every library of src/. A static library (a loadable module with MODULE) of
# the listed sources, with src/ as its include root and our warnings; QT runs
# moc over the headers beside the sources. DEPS are linked publicly,
# PRIVATE_DEPS privately. The spinewise_* names among them are also the
# layering: tools/check-layering.sh lets a folder include the headers of the
# folders of its libraries' dependencies, and of theirs, and nothing else;
# a folder without QT libraries may not include Qt.
function(spinewise_library name)
  cmake_parse_arguments(ARG "QT;MODULE" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_MODULE)
    add_library(${name} MODULE ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  endif()
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  spinewise_warnings(${name})
endfunction()
