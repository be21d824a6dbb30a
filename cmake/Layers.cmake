# One static library per layer of the core. Each layer sees the headers of the layers
# it names and no others: its include path is a folder in the build tree that holds
# one link, NAME -> the layer's source folder, so `#include "NAME/..."` resolves only
# for NAME itself and the layers it depends on. An include of a layer above fails to
# compile.
#   velmora_layer(NAME SOURCES a.cpp ... [DEPENDS layer ...] [LIBRARIES target ...])
function(velmora_layer name)
  cmake_parse_arguments(LAYER "" "" "SOURCES;DEPENDS;LIBRARIES" ${ARGN})
  set(root ${PROJECT_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${name} ${root}/${name} SYMBOLIC)
  add_library(velmora_${name} STATIC ${LAYER_SOURCES})
  target_include_directories(velmora_${name} PUBLIC ${root})
  foreach(dep ${LAYER_DEPENDS})
    target_link_libraries(velmora_${name} PUBLIC velmora_${dep})
  endforeach()
  target_link_libraries(velmora_${name} PUBLIC ${LAYER_LIBRARIES})
  velmora_warnings(velmora_${name})
endfunction()
