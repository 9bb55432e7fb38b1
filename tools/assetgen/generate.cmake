# Binary data files made at build time by the asset generator. Each entry
# of the list pairs an asset name of the generator with the file it becomes,
# relative to the data folder.
set(_assetgen_assets
  window-icon icons/orvalen.tga
  debug-font-texture ui/fonts/debugfont.dds
  debug-font-definition ui/fonts/debug.fontdef
)

file(GLOB _assetgen_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/assetgen/*.cpp)
add_executable(assetgen ${_assetgen_sources})
target_include_directories(assetgen PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(assetgen PRIVATE ${ORVALEN_WARNINGS})

set(_assetgen_outputs "")
while(_assetgen_assets)
  list(POP_FRONT _assetgen_assets _asset _file)
  set(_output ${ORVALEN_DATA_DIR}/${_file})
  get_filename_component(_folder ${_output} DIRECTORY)
  add_custom_command(OUTPUT ${_output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_folder}
    COMMAND assetgen ${_asset} ${_output}
    DEPENDS assetgen
    COMMENT "Generating ${_file}"
    VERBATIM)
  list(APPEND _assetgen_outputs ${_output})
endwhile()
orvalen_generated_data(${_assetgen_outputs})
