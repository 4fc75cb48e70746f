# Fails when a lower floor of the core includes a higher one. From the bottom up:
#   util      text, numbers, dates, files, the string grid
#   net       the transport, JSON, signing in, the page walk
#   app       the App's services and chores (interfaces, data folder, error log, settings,
#             deployment, version check, desktop entry, the fetch-failure message)
#   listing   the listing row, list files, the run journal, grid search and sorting
#   windows   queue, editor, pictures, listings, sales, html, bulk: each may read the others
# No source of the core includes the Qt views (ui). The App itself and the settings window
# sit on top of the windows they create and read: those files, and only they, may include
# the windows. A floor takes what it needs from above as an interface or a parameter, so
# that it can be used and tested alone.
#   cmake -DSRC=<the src folder> -P CheckLayers.cmake
set(windows queue editor pictures listings sales html bulk)
set(allowed_util util)
set(allowed_net util net)
set(allowed_app util net app)
set(allowed_listing util net app listing)
foreach(window ${windows})
  set(allowed_${window} util net app listing ${windows})
endforeach()
# The files of the app floor that compose the windows (relative to SRC).
set(app_top app/app.cpp app/settings_file.cpp app/tform7.h app/tform7.cpp)
set(core_floors util net app listing ${windows})

set(offenders "")
# A folder of the core that is no floor here would escape the check.
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SRC} ${SRC}/*)
foreach(folder ${folders})
  if(IS_DIRECTORY ${SRC}/${folder} AND NOT folder STREQUAL "ui")
    list(FIND core_floors ${folder} known)
    if(known EQUAL -1)
      list(APPEND offenders "${SRC}/${folder}: a folder that is on no floor of cmake/CheckLayers.cmake")
    endif()
  endif()
endforeach()
foreach(floor ${core_floors})
  file(GLOB_RECURSE sources ${SRC}/${floor}/*.h ${SRC}/${floor}/*.cpp)
  foreach(f ${sources})
    file(RELATIVE_PATH rel ${SRC} ${f})
    set(allowed ${allowed_${floor}})
    list(FIND app_top ${rel} top)
    if(NOT top EQUAL -1)
      list(APPEND allowed listing ${windows})
    endif()
    file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[^\"]*\"([a-z_]+)/.*$" "\\1" target "${line}")
      list(FIND allowed ${target} at)
      if(at EQUAL -1)
        list(APPEND offenders "${f}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(offenders)
  string(REPLACE ";" "\n" offenders "${offenders}")
  message(FATAL_ERROR "A lower floor includes a higher one:\n${offenders}")
endif()
