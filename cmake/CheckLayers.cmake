# Fails when a lower floor of the core includes a higher one. The core reads from the top
# down: the windows (queue, editor, pictures, listings, sales, html) over the App and its
# services (app), over the transport (net), over the helpers (util); no source of the core
# includes the Qt views (ui). A floor takes what it needs from above as an interface or a
# parameter, so that it can be used and tested alone.
#   cmake -DSRC=<the src folder> -P CheckLayers.cmake
set(allowed_util util)
set(allowed_net util net)
set(core_floors util app net queue editor pictures listings sales html)

set(offenders "")
foreach(floor ${core_floors})
  file(GLOB_RECURSE sources ${SRC}/${floor}/*.h ${SRC}/${floor}/*.cpp)
  foreach(f ${sources})
    file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[^\"]*\"([a-z_]+)/.*$" "\\1" target "${line}")
      if(target STREQUAL "ui")
        list(APPEND offenders "${f}: ${line}")
      elseif(DEFINED allowed_${floor})
        list(FIND allowed_${floor} ${target} at)
        if(at EQUAL -1)
          list(APPEND offenders "${f}: ${line}")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
if(offenders)
  string(REPLACE ";" "\n" offenders "${offenders}")
  message(FATAL_ERROR "A lower floor includes a higher one:\n${offenders}")
endif()
