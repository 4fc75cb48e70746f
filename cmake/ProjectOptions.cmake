# Warning and sanitizer flags for the project's own targets (never for third-party code).
add_library(vorkalo_options INTERFACE)
target_compile_options(vorkalo_options INTERFACE -Wall -Wextra -Werror)
if(VORKALO_SANITIZE)
  target_compile_options(vorkalo_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(vorkalo_options INTERFACE -fsanitize=address,undefined)
endif()

# vorkalo_add_module(<target> <folder>...): a static library of every .cpp in the folders.
function(vorkalo_glob_sources out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
