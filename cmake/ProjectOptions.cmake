# Warning and sanitizer flags for the project's own targets (never for third-party code).
add_library(vorkalo_options INTERFACE)
target_compile_options(vorkalo_options INTERFACE -Wall -Wextra -Werror)
if(VORKALO_SANITIZE)
  target_compile_options(vorkalo_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(vorkalo_options INTERFACE -fsanitize=address,undefined)
endif()

# The folders of the core under src/, bottom floor first; the tests mirror them. A new
# folder goes here and into the floors of cmake/CheckLayers.cmake.
set(VORKALO_CORE_MODULES app net listing queue editor pictures listings sales html bulk)

# vorkalo_glob_sources(<out> <folder>...): every .cpp directly in the folders, into <out>.
function(vorkalo_glob_sources out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
