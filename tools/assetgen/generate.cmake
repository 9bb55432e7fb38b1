# Binary data files made at build time by the asset generator. Each file's
# name picks the asset (see the catalogue in main.cpp); its place is relative
# to the data folder. An asset made from data files names them after INPUTS
# (relative to the repository's data folder), so that it is made again when
# they change.
file(GLOB _assetgen_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/assetgen/*.cpp)
add_executable(assetgen ${_assetgen_sources})
target_include_directories(assetgen PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(assetgen PRIVATE ${ORVALEN_WARNINGS})
target_link_libraries(assetgen PRIVATE OgreMain tinyxml_stl)

set(_assetgen_outputs "")
# orvalen_asset(FILE [INPUTS file ...])
function(orvalen_asset file)
  cmake_parse_arguments(ARG "" "" "INPUTS" ${ARGN})
  set(_output ${ORVALEN_DATA_DIR}/${file})
  set(_inputs "")
  foreach(input ${ARG_INPUTS})
    list(APPEND _inputs ${CMAKE_SOURCE_DIR}/data/${input})
  endforeach()
  get_filename_component(_folder ${_output} DIRECTORY)
  add_custom_command(OUTPUT ${_output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_folder}
    COMMAND ${CMAKE_COMMAND} -E env LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tools/assetgen/lsan.supp
            $<TARGET_FILE:assetgen> ${_output} ${_inputs}
    DEPENDS assetgen ${_inputs} ${CMAKE_SOURCE_DIR}/tools/assetgen/lsan.supp
    COMMENT "Generating ${file}"
    VERBATIM)
  set(_assetgen_outputs ${_assetgen_outputs} ${_output} PARENT_SCOPE)
endfunction()

orvalen_asset(icons/orvalen.tga)
orvalen_asset(ui/fonts/debugfont.dds)
orvalen_asset(ui/fonts/debug.fontdef)
# The interface gallery's atlas and the hand cursor's frames.
orvalen_asset(ui/interface/gallery.dds)
foreach(frame 0 1 2 3)
  orvalen_asset(ui/cursors/cursor_hand_${frame}.dds)
endforeach()

# The people of the farm (resource group "General" through models/).
set(_characters models/characters)
orvalen_asset(${_characters}/character_adult.skeleton INPUTS scripts/game/activities.xml)
orvalen_asset(${_characters}/character_child.skeleton INPUTS scripts/game/activities.xml)
orvalen_asset(${_characters}/character_head.skeleton)
orvalen_asset(${_characters}/character_baby1.mesh)
orvalen_asset(${_characters}/character_baby1.model)
foreach(body man1 man2 man3 woman1 woman2 woman3 mlaborer0 mlaborer1 mlaborer2 mlaborer3
    boy1 boy2 boy3 girl1 girl2 girl3)
  orvalen_asset(${_characters}/character_${body}.mesh)
  orvalen_asset(${_characters}/character_${body}.model)
  orvalen_asset(${_characters}/character_${body}.attachments)
endforeach()
foreach(head mhead1 mhead2 mhead3 mhead4 fhead1 fhead2 fhead3 fhead4
    boyhead1 boyhead2 boyhead3 girlhead1 girlhead2 girlhead3)
  orvalen_asset(${_characters}/character_${head}.mesh)
endforeach()
# Hair: children's without hats; men wear hat1 to hat5, women hat1 to hat4 (hat0 is none).
foreach(hair 1 2 3 4)
  foreach(head boyhead1 boyhead2 boyhead3 girlhead1 girlhead2 girlhead3)
    orvalen_asset(${_characters}/character_${head}_hair${hair}.mesh)
  endforeach()
  foreach(hat 0 1 2 3 4 5)
    foreach(head mhead1 mhead2 mhead3 mhead4)
      orvalen_asset(${_characters}/character_${head}_hair${hair}_hat${hat}.mesh)
    endforeach()
  endforeach()
  foreach(hat 0 1 2 3 4)
    foreach(head fhead1 fhead2 fhead3 fhead4)
      orvalen_asset(${_characters}/character_${head}_hair${hair}_hat${hat}.mesh)
    endforeach()
  endforeach()
endforeach()
orvalen_asset(${_characters}/character_shadow1.mesh)
orvalen_asset(${_characters}/characters.program)
orvalen_asset(${_characters}/figure_main.vert)
orvalen_asset(${_characters}/figure_skinned.vert)
orvalen_asset(${_characters}/figure_main.frag)
orvalen_asset(${_characters}/figure_main_textured.frag)
orvalen_asset(${_characters}/characters.material)
orvalen_asset(${_characters}/character_cloth.dds)

# The tools in their hands.
set(_tools models/tools)
foreach(tool axe basket brush feedbag fertilizerbag hammer hoe mallet milkpail scythe seedbag shears spade spoon stool wateringcan)
  orvalen_asset(${_tools}/tool_${tool}.mesh)
endforeach()
orvalen_asset(${_tools}/tools.material)

# The buildings' parts.
set(_buildings models/buildings)
foreach(file farmhouse_door.mesh farmhouse_door.model buildings.material)
  orvalen_asset(${_buildings}/${file})
endforeach()
# The farmhouse: its layout, the states of house and kitchen, the building sites between the levels.
foreach(file farmhouse.xml farmhouse.material farmhouse_bell.skeleton farmhouse_bell.mesh farmhouse_table.mesh
             farmhouse_timber.mesh farmhouse_scaffold.mesh)
  orvalen_asset(${_buildings}/${file})
endforeach()
foreach(state house1 house2 porch kitchen1 kitchen2)
  orvalen_asset(${_buildings}/farmhouse_${state}.model)
  orvalen_asset(${_buildings}/farmhouse_${state}.mesh)
endforeach()
foreach(site level1 level2 level3)
  orvalen_asset(${_buildings}/farmhouse_${site}_upgrade.model)
endforeach()

# The farm that comes with the game.
set(_farm models/farms/meadow)
foreach(file meadow_terrain.mesh meadow.scene meadow.cameralimits meadow.material
             meadow_roadmarker.mesh meadow_fencepost.mesh meadow_bush.mesh)
  orvalen_asset(${_farm}/${file})
endforeach()

# The icons over workplaces (resource group "General" through models/).
set(_misc models/misc)
foreach(file misc_jobicon.model misc_jobicon_workers.mesh misc_jobicon_kind.mesh misc_emptyplanicon.mesh
             misc_icons.material)
  orvalen_asset(${_misc}/${file})
endforeach()
foreach(frame 0 1 2 3)
  orvalen_asset(${_misc}/misc_jobicon_workers_${frame}.dds)
  orvalen_asset(${_misc}/misc_jobicon_kind_${frame}.dds)
endforeach()

# The meal and baby props.
foreach(file misc_foodplate_plate.mesh misc_foodplate_meal.mesh misc_foodplate_stackplates.mesh
             misc_foodplate.model misc_foodplate_stack.model misc_foodplate_table.mesh
             misc_foodplate_table_shadow.mesh misc_cradle.mesh misc_cradle_empty.mesh
             character_cradlebaby.mesh character_cradlebaby.skeleton misc_cradle.model misc_mealprops.material)
  orvalen_asset(${_misc}/${file})
endforeach()
# The well with its bucket, the drop-spot marker of prop places, and the parks' bench, fountain and gazebo.
foreach(file misc_well.mesh misc_well_shadow.mesh misc_well_bucket.mesh misc_dropspot.mesh misc_park_bench.mesh
             misc_park_fountain.mesh misc_park_gazebo.mesh park_bench.model park_fountain.model park_gazebo.model
             misc_well.material)
  orvalen_asset(${_misc}/${file})
endforeach()
foreach(level 0 1 2 3 4)
  orvalen_asset(${_misc}/misc_well_bucket_fill${level}.mesh)
endforeach()

orvalen_generated_data(${_assetgen_outputs})
