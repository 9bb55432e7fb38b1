# The interface's TrueType font comes from the system's DejaVu fonts (Debian
# package fonts-dejavu-core) and is copied into the data folder's fonts.
set(_dejavu /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
if(NOT EXISTS ${_dejavu})
  message(FATAL_ERROR "${_dejavu} is missing: install the package fonts-dejavu-core")
endif()
add_custom_command(OUTPUT ${ORVALEN_DATA_DIR}/ui/fonts/DejaVuSans.ttf
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_dejavu} ${ORVALEN_DATA_DIR}/ui/fonts/DejaVuSans.ttf
  DEPENDS ${_dejavu}
  VERBATIM)
orvalen_generated_data(${ORVALEN_DATA_DIR}/ui/fonts/DejaVuSans.ttf)
