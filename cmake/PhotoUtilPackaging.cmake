# Names and folders of the installed package. The Qt 5 build installs as
# PhotoUtil, the Qt 6 build as PhotoUtil6, so that both fit into one prefix the
# way KDE Frameworks 5 and 6 do: library, headers, CMake package, translations,
# documentation and the tool each carry the major in their name.

include(GNUInstallDirs)

if(QT_MAJOR_VERSION STREQUAL "5")
  set(PHOTOUTIL_PACKAGE_NAME PhotoUtil)
  set(PHOTOUTIL_TOOL_NAME photoutil)
  # Headers stay where they always were: <prefix>/include/PhotoUtil/...
  set(PHOTOUTIL_INCLUDE_ROOT ${CMAKE_INSTALL_INCLUDEDIR})
  set(PHOTOUTIL_OTHER_QT_MAJOR 6)
  set(PHOTOUTIL_OTHER_PACKAGE_NAME PhotoUtil6)
else()
  set(PHOTOUTIL_PACKAGE_NAME PhotoUtil${QT_MAJOR_VERSION})
  set(PHOTOUTIL_TOOL_NAME photoutil${QT_MAJOR_VERSION})
  set(PHOTOUTIL_INCLUDE_ROOT ${CMAKE_INSTALL_INCLUDEDIR}/${PHOTOUTIL_PACKAGE_NAME})
  set(PHOTOUTIL_OTHER_QT_MAJOR 5)
  set(PHOTOUTIL_OTHER_PACKAGE_NAME PhotoUtil)
endif()

# <root>/PhotoUtil/ holds the library's headers, <root>/PhotoUtil/framework/ the
# framework's; hosts include <PhotoUtil/...> and <framework/...>.
set(PHOTOUTIL_INSTALL_INCLUDEDIR ${PHOTOUTIL_INCLUDE_ROOT}/PhotoUtil)
set(PHOTOUTIL_INSTALL_FRAMEWORK_INCLUDEDIR ${PHOTOUTIL_INSTALL_INCLUDEDIR})
set(PHOTOUTIL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/${PHOTOUTIL_PACKAGE_NAME})
set(PHOTOUTIL_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/${PHOTOUTIL_PACKAGE_NAME})
set(PHOTOUTIL_INSTALL_TRANSLATIONSDIR ${PHOTOUTIL_INSTALL_DATADIR}/translations)
# A distribution's packages put the documentation under the package's own name
# (the Debian build passes share/doc/libphotoutil-dev).
if(NOT PHOTOUTIL_INSTALL_DOCDIR)
  set(PHOTOUTIL_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/${PHOTOUTIL_PACKAGE_NAME})
endif()

# Install components: what a program needs to run (the libraries and the
# translations), what a host needs to build (headers, CMake files, the library's
# link name, documentation), and the command-line tool.
set(PHOTOUTIL_COMPONENT_RUNTIME Runtime)
set(PHOTOUTIL_COMPONENT_DEVEL Devel)
set(PHOTOUTIL_COMPONENT_TOOL Tool)

# photoutil_export_public_api(target): the shared library exports only the names
# cmake/PhotoUtilExports.map lets through (hidden visibility alone still lets out
# the template instances of the standard library, whose headers declare them
# with default visibility).
function(photoutil_export_public_api target)
  if(UNIX AND NOT APPLE)
    set(map "${PROJECT_SOURCE_DIR}/cmake/PhotoUtilExports.map")
    target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${map}")
  endif()
endfunction()
