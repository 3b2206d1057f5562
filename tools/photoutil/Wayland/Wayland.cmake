# The tool's own Wayland clipboard (the data-control protocols, else a surface
# of its own): built where libwayland-client and wayland-scanner are there;
# elsewhere the tool leaves Wayland to Qt's plugin. Windows has no Wayland.
if(WIN32)
  return()
endif()
pkg_check_modules(PHOTOUTIL_WAYLAND_CLIENT IMPORTED_TARGET wayland-client)
pkg_check_modules(PHOTOUTIL_WAYLAND_PROTOCOLS wayland-protocols)
find_program(PHOTOUTIL_WAYLAND_SCANNER wayland-scanner)
if(PHOTOUTIL_WAYLAND_CLIENT_FOUND AND PHOTOUTIL_WAYLAND_PROTOCOLS_FOUND AND PHOTOUTIL_WAYLAND_SCANNER)
  pkg_get_variable(PHOTOUTIL_WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
  set(protocol_files
    "${PHOTOUTIL_WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml"
    "${CMAKE_CURRENT_SOURCE_DIR}/Wayland/protocols/ext-data-control-v1.xml"
    "${CMAKE_CURRENT_SOURCE_DIR}/Wayland/protocols/wlr-data-control-unstable-v1.xml")
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols")
  set(generated_sources)
  foreach(xml IN LISTS protocol_files)
    get_filename_component(name "${xml}" NAME_WE)
    add_custom_command(
      OUTPUT "${generated}/${name}-client-protocol.h" "${generated}/${name}-protocol.c"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${generated}"
      COMMAND ${PHOTOUTIL_WAYLAND_SCANNER} client-header "${xml}" "${generated}/${name}-client-protocol.h"
      COMMAND ${PHOTOUTIL_WAYLAND_SCANNER} private-code "${xml}" "${generated}/${name}-protocol.c"
      DEPENDS "${xml}" VERBATIM)
    list(APPEND generated_sources "${generated}/${name}-client-protocol.h" "${generated}/${name}-protocol.c")
    # Built through Protocols.cpp, as C++.
    set_source_files_properties("${generated}/${name}-protocol.c" PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()
  target_sources(PhotoUtilCli PRIVATE
    Wayland/OfferMimeData.cpp
    Wayland/Protocols.cpp
    Wayland/Session.cpp
    Wayland/Transfer.cpp
    ${generated_sources})
  target_include_directories(PhotoUtilCli PRIVATE "${generated}")
  target_link_libraries(PhotoUtilCli PRIVATE PkgConfig::PHOTOUTIL_WAYLAND_CLIENT Qt${QT_MAJOR_VERSION}::GuiPrivate)
  target_compile_definitions(PhotoUtilCli PUBLIC PHOTOUTIL_TOOL_WAYLAND=1)
  set_property(GLOBAL PROPERTY PHOTOUTIL_TOOL_WAYLAND ON)
endif()
