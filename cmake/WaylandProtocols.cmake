# Wayland protocols: the XML files under protocols/ become client code at build
# time through wayland-scanner (libwayland-bin); the generated C is compiled
# apart from our warnings.
enable_language(C)
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)

# spinewise_wayland_protocols(NAME PROTOCOL ...): a static library of the client
# code of protocols/<PROTOCOL>.xml for each PROTOCOL, whose users include
# "<PROTOCOL>-client-protocol.h".
function(spinewise_wayland_protocols name)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name})
  file(MAKE_DIRECTORY ${out})
  set(sources)
  foreach(protocol ${ARGN})
    set(xml ${CMAKE_SOURCE_DIR}/protocols/${protocol}.xml)
    add_custom_command(OUTPUT ${out}/${protocol}-client-protocol.h
      COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${out}/${protocol}-client-protocol.h
      DEPENDS ${xml} VERBATIM)
    add_custom_command(OUTPUT ${out}/${protocol}-protocol.c
      COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${out}/${protocol}-protocol.c
      DEPENDS ${xml} VERBATIM)
    list(APPEND sources ${out}/${protocol}-client-protocol.h ${out}/${protocol}-protocol.c)
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} SYSTEM PUBLIC ${out})
  target_link_libraries(${name} PUBLIC PkgConfig::WAYLAND_CLIENT)
endfunction()
