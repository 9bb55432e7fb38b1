# The screen fader's cover texture, made at build time.
add_executable(fadegen ${CMAKE_SOURCE_DIR}/tools/fadegen/main.cpp)
target_compile_options(fadegen PRIVATE ${ORVALEN_WARNINGS})

set(_fadegen_output ${ORVALEN_DATA_DIR}/system/fade.dds)
add_custom_command(OUTPUT ${_fadegen_output}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ORVALEN_DATA_DIR}/system
  COMMAND fadegen ${_fadegen_output}
  DEPENDS fadegen
  COMMENT "Generating system/fade.dds"
  VERBATIM)
orvalen_generated_data(${_fadegen_output})
