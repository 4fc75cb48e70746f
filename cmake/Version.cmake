# The version number lives in project() alone. The program, the sandbox's version file and
# the package take it from there; the man pages get it when they are built. The changelog
# and the metainfo record releases, so their newest entry must name this version.
set(vorkalo_version_dir ${CMAKE_BINARY_DIR}/version)
file(CONFIGURE OUTPUT ${vorkalo_version_dir}/vorkalo_version.h
     CONTENT "#pragma once\n#define VORKALO_VERSION \"${PROJECT_VERSION}\"\n")
target_include_directories(vorkalo_options INTERFACE ${vorkalo_version_dir})

file(STRINGS ${PROJECT_SOURCE_DIR}/data/debian/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^vorkalo \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "data/debian/changelog does not start with version ${PROJECT_VERSION}")
endif()
file(STRINGS ${PROJECT_SOURCE_DIR}/data/desktop/fi.vorkalo.Vorkalo.metainfo.xml releases
     REGEX "<release version=")
list(GET releases 0 newest_release)
if(NOT newest_release MATCHES "version=\"${PROJECT_VERSION}\"")
  message(FATAL_ERROR "the metainfo's newest release is not ${PROJECT_VERSION}")
endif()
