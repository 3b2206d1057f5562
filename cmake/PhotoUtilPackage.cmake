# Debian packages of an installed build, by CPack (`make package`):
#   Qt 5: libphotoutil0 (Runtime), libphotoutil-dev (Devel), photoutil (Tool)
#   Qt 6: libphotoutil6-0, libphotoutil6-dev, photoutil6
# The two sets install side by side. Configure with -DCMAKE_INSTALL_PREFIX=/usr
# for packages; the shared library dependencies come from dpkg-shlibdeps
# (package dpkg-dev).

string(TOLOWER "${PHOTOUTIL_PACKAGE_NAME}" photoutil_deb_base)
if(QT_MAJOR_VERSION STREQUAL "5")
  set(photoutil_deb_runtime lib${photoutil_deb_base}${PROJECT_VERSION_MAJOR})
else()
  # A library name that ends in a digit takes a dash before its soname version.
  set(photoutil_deb_runtime lib${photoutil_deb_base}-${PROJECT_VERSION_MAJOR})
endif()

set(CPACK_PACKAGE_NAME ${photoutil_deb_base})
set(CPACK_PACKAGE_VENDOR "Vexaro")
set(CPACK_PACKAGE_CONTACT "PhotoUtil developers <photoutil@vexaro.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Image, format and clipboard utilities for Qt ${QT_MAJOR_VERSION} applications")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_COMPONENTS_ALL ${PHOTOUTIL_COMPONENT_RUNTIME} ${PHOTOUTIL_COMPONENT_DEVEL} ${PHOTOUTIL_COMPONENT_TOOL})

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Our own libraries are in the packages being made: dpkg-shlibdeps finds them
# in the build tree, and the component dependencies below name their packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
  ${CMAKE_BINARY_DIR}/src ${CMAKE_BINARY_DIR}/framework-lite)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${photoutil_deb_runtime})
set(CPACK_DEBIAN_DEVEL_PACKAGE_NAME lib${photoutil_deb_base}-dev)
set(CPACK_DEBIAN_TOOL_PACKAGE_NAME ${PHOTOUTIL_TOOL_NAME})
set(CPACK_DEBIAN_DEVEL_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION graphics)

# What a host build needs beyond the library: the headers the exported target
# names, and the CMake packages its config finds.
if(QT_MAJOR_VERSION STREQUAL "5")
  set(photoutil_deb_qt_dev "qtbase5-dev")
else()
  set(photoutil_deb_qt_dev "qt6-base-dev")
endif()
set(CPACK_DEBIAN_DEVEL_PACKAGE_DEPENDS
  "${photoutil_deb_qt_dev}, libboost-dev, libgoogle-glog-dev, libavcodec-dev, pkg-config")

set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "PhotoUtil for Qt ${QT_MAJOR_VERSION}: the shared libraries and translations")
set(CPACK_COMPONENT_DEVEL_DESCRIPTION "PhotoUtil for Qt ${QT_MAJOR_VERSION}: headers, CMake package, documentation")
set(CPACK_COMPONENT_TOOL_DESCRIPTION "photoutil for Qt ${QT_MAJOR_VERSION}: the command-line host of PhotoUtil")
set(CPACK_COMPONENT_DEVEL_DEPENDS ${PHOTOUTIL_COMPONENT_RUNTIME})
set(CPACK_COMPONENT_TOOL_DEPENDS ${PHOTOUTIL_COMPONENT_RUNTIME})

include(CPack)
