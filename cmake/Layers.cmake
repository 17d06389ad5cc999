# The include layering is a step of every build: scripts/check-layers runs before any library of
# src/ or any target checked below is compiled, whenever a source, the script or the build's
# targets changed, so a wrong include fails `scripts/run`, `scripts/test` and an IDE's build
# alike. The script knows the layers of src/; what it needs of the build for every other target
# (test binaries and their harness, benchmarks, fuzz targets, tools) is written here to
# layers.manifest: each target's sources, include directories and the layers of src/ it links,
# paths relative to the checkout. Included at the end of the top-level CMakeLists.txt, when every
# target exists.

set(KM2_LAYER_LIBRARIES km2_lang km2_host km2_engine km2_extension km2_game km2_app)

function(km2_targets_in dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    km2_targets_in(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The targets of this project that `head` links, itself included, however indirectly.
function(km2_link_closure head out)
  set(closure)
  set(todo ${head})
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST closure)
      continue()
    endif()
    list(APPEND closure ${t})
    get_target_property(type ${t} TYPE)
    set(libs)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(libs ${t} LINK_LIBRARIES)
    endif()
    get_target_property(ilibs ${t} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS libs ilibs)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(lib MATCHES "^km2_" AND TARGET ${lib})
        list(APPEND todo ${lib})
      endif()
    endforeach()
  endwhile()
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

km2_targets_in(${PROJECT_SOURCE_DIR} KM2_ALL_TARGETS)
set(manifest "")
set(checked)
foreach(t ${KM2_ALL_TARGETS})
  get_target_property(sources ${t} SOURCES)
  get_target_property(dir ${t} SOURCE_DIR)
  set(lines "")
  foreach(src IN LISTS sources)
    if(src MATCHES "\\$<" OR NOT src)
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir} NORMALIZE)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
    if(rel MATCHES "^(tests|bench|tools)/")
      string(APPEND lines "source\t${t}\t${rel}\n")
    endif()
  endforeach()
  if(lines STREQUAL "")
    continue()
  endif()
  list(APPEND checked ${t})
  km2_link_closure(${t} closure)
  set(layers)
  foreach(lib ${KM2_LAYER_LIBRARIES})
    if(lib IN_LIST closure)
      string(REGEX REPLACE "^km2_" "" layer ${lib})
      list(APPEND layers ${layer})
    endif()
  endforeach()
  list(JOIN layers " " layers)
  string(APPEND manifest "target\t${t}\t${layers}\n")
  set(includes)
  get_target_property(own ${t} INCLUDE_DIRECTORIES)
  if(own)
    list(APPEND includes ${own})
  endif()
  foreach(lib ${closure})
    get_target_property(theirs ${lib} INTERFACE_INCLUDE_DIRECTORIES)
    if(theirs)
      list(APPEND includes ${theirs})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES includes)
  foreach(inc IN LISTS includes)
    if(NOT inc MATCHES "\\$<")
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${inc})
      string(APPEND manifest "include\t${t}\t${rel}\n")
    endif()
  endforeach()
  string(APPEND manifest "${lines}")
endforeach()
set(KM2_LAYER_MANIFEST ${PROJECT_BINARY_DIR}/layers.manifest)
file(GENERATE OUTPUT ${KM2_LAYER_MANIFEST} CONTENT "${manifest}")

file(GLOB_RECURSE KM2_LAYER_FILES CONFIGURE_DEPENDS LIST_DIRECTORIES false
  ${PROJECT_SOURCE_DIR}/src/* ${PROJECT_SOURCE_DIR}/tests/*.h ${PROJECT_SOURCE_DIR}/tests/*.cpp
  ${PROJECT_SOURCE_DIR}/bench/*.h ${PROJECT_SOURCE_DIR}/bench/*.cpp
  ${PROJECT_SOURCE_DIR}/tools/*.h ${PROJECT_SOURCE_DIR}/tools/*.cpp)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/layers.stamp
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-layers ${PROJECT_SOURCE_DIR} ${KM2_LAYER_MANIFEST}
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/layers.stamp
  DEPENDS ${PROJECT_SOURCE_DIR}/scripts/check-layers ${KM2_LAYER_MANIFEST} ${KM2_LAYER_FILES}
  COMMENT "Checking the include layering"
  VERBATIM)
add_custom_target(km2_layers DEPENDS ${PROJECT_BINARY_DIR}/layers.stamp)
foreach(t ${KM2_LAYER_LIBRARIES} ${checked})
  add_dependencies(${t} km2_layers)
endforeach()
