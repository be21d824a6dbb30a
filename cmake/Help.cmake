# The help file Velmora.chm: compiled at the build from res/help with chmcmd (Debian
# fp-utils), with pictures rendered from our artwork, its context-id map mended by
# chmmapfix, and put in the program folder beside velmora (build/<preset>/bin).
find_program(CHMCMD_PROGRAM chmcmd REQUIRED)

set(VELMORA_HELP_SOURCE ${PROJECT_SOURCE_DIR}/res/help)
set(VELMORA_HELP_STAGE ${PROJECT_BINARY_DIR}/help/stage)
set(VELMORA_HELP_FILE ${VELMORA_PROGRAM_BUILD_DIR}/Velmora.chm)
file(GLOB VELMORA_HELP_SOURCES CONFIGURE_DEPENDS ${VELMORA_HELP_SOURCE}/*)

# The build's own tools run without the sanitizers' leak report, which would fail the
# build for what Qt keeps until exit.
set(VELMORA_TOOL_ENV ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0)

# The toolbar pictures the overview page shows, and the application icon.
set(help_pictures import export delete undo transparent resample multipage help)
set(render_commands
    COMMAND ${VELMORA_TOOL_ENV} $<TARGET_FILE:svg2png> ${PROJECT_SOURCE_DIR}/res/art/velmora.svg
            48 ${VELMORA_HELP_STAGE}/velmora.png)
set(picture_sources ${PROJECT_SOURCE_DIR}/res/art/velmora.svg)
foreach(picture IN LISTS help_pictures)
  list(APPEND render_commands
       COMMAND ${VELMORA_TOOL_ENV} $<TARGET_FILE:svg2png>
               ${PROJECT_SOURCE_DIR}/res/art/${picture}.svg 32 ${VELMORA_HELP_STAGE}/${picture}.png)
  list(APPEND picture_sources ${PROJECT_SOURCE_DIR}/res/art/${picture}.svg)
endforeach()

add_custom_command(
  OUTPUT ${VELMORA_HELP_FILE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VELMORA_HELP_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${VELMORA_HELP_SOURCE} ${VELMORA_HELP_STAGE}
  ${render_commands}
  COMMAND ${CMAKE_COMMAND} -E chdir ${VELMORA_HELP_STAGE}
          ${CHMCMD_PROGRAM} --no-html-scan Velmora.hhp
  COMMAND ${VELMORA_TOOL_ENV} $<TARGET_FILE:chmmapfix> ${VELMORA_HELP_STAGE}/Velmora.chm
          ${VELMORA_HELP_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy ${VELMORA_HELP_STAGE}/Velmora.chm ${VELMORA_HELP_FILE}
  DEPENDS ${VELMORA_HELP_SOURCES} ${picture_sources} svg2png chmmapfix
  COMMENT "Compiling the help file Velmora.chm"
  VERBATIM)
add_custom_target(velmora_help ALL DEPENDS ${VELMORA_HELP_FILE})
