# Binary data files made at build time by the asset generator. Each file's
# name picks the asset (see the catalogue in main.cpp); its place is relative
# to the data folder. Files are made in families, one generator run each
# (starting the process costs more than most files). An asset made from data
# files names them after INPUTS (relative to the repository's data folder),
# so that it is made again when they change.
file(GLOB _assetgen_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/assetgen/*.cpp)
add_executable(assetgen ${_assetgen_sources})
target_include_directories(assetgen PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(assetgen PRIVATE ${ORVALEN_WARNINGS})
target_link_libraries(assetgen PRIVATE OgreMain tinyxml_stl)
orvalen_unity(assetgen)

set(_assetgen_outputs "")
# The content items of the design rows, which the families of their assets list their files by.
include(${CMAKE_SOURCE_DIR}/tools/contentdb/ContentItems.cmake)
orvalen_content_items(_field_crops field-crops)
orvalen_content_items(_vegetables vegetables)
orvalen_content_items(_fruits fruits)
orvalen_content_items(_corral_species corral-species)
set(_fruit_kinds "")
foreach(fruit ${_fruits})
  string(REGEX REPLACE "_.*" "" _kind ${fruit})
  list(APPEND _fruit_kinds ${_kind})
endforeach()
list(REMOVE_DUPLICATES _fruit_kinds)
# orvalen_assets(FOLDER folder FILES file ... [INPUTS file ...] [ITEMS list ...]):
# one run of the generator makes every file of the family into the folder
# (relative to the data folder), so that the build starts one process per
# family rather than one per file. The INPUTS (relative to the repository's
# data folder) are read by every asset of the family; a change to one makes
# all again. The ITEMS name the lists of content items of the design rows
# the family is made for (tools/contentdb/ContentItems.cmake); a change to
# their entries makes it again.
function(orvalen_assets)
  cmake_parse_arguments(ARG "" "FOLDER" "FILES;INPUTS;ITEMS" ${ARGN})
  set(_folder ${ORVALEN_DATA_DIR}/${ARG_FOLDER})
  set(_outputs "")
  foreach(file ${ARG_FILES})
    list(APPEND _outputs ${_folder}/${file})
  endforeach()
  set(_inputs "")
  foreach(input ${ARG_INPUTS})
    list(APPEND _inputs ${CMAKE_SOURCE_DIR}/data/${input})
  endforeach()
  set(_items "")
  foreach(list ${ARG_ITEMS})
    orvalen_content_items_argument(_argument ${list})
    list(APPEND _items ${_argument})
  endforeach()
  list(LENGTH _outputs _count)
  if(_count EQUAL 1)
    set(_comment "Generating ${ARG_FOLDER}/${ARG_FILES}")
  else()
    set(_comment "Generating ${_count} files in ${ARG_FOLDER}")
  endif()
  add_custom_command(OUTPUT ${_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_folder}
    COMMAND ${CMAKE_COMMAND} -E env LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tools/assetgen/lsan.supp
            $<TARGET_FILE:assetgen> ${_items} ${_outputs} -- ${_inputs}
    DEPENDS assetgen ${_inputs} ${CMAKE_SOURCE_DIR}/tools/assetgen/lsan.supp
    COMMENT "${_comment}"
    VERBATIM)
  set(_assetgen_outputs ${_assetgen_outputs} ${_outputs} PARENT_SCOPE)
endfunction()

# orvalen_asset(FILE [INPUTS file ...]): a family of one file.
macro(orvalen_asset file)
  get_filename_component(_asset_folder ${file} DIRECTORY)
  get_filename_component(_asset_name ${file} NAME)
  orvalen_assets(FOLDER ${_asset_folder} FILES ${_asset_name} ${ARGN})
endmacro()

orvalen_asset(icons/orvalen.tga)
# The developer aids' font: only data/system/debug.overlay writes in it (see there why it stays).
orvalen_assets(FOLDER ui/fonts FILES debugfont.dds debug.fontdef)
# The game interface's main and windows atlases with their coordinate files,
# and the hand cursor's frames.
orvalen_assets(FOLDER ui/interface FILES interface_main.dds interface_main.txt interface_windows.dds
               interface_windows.txt ITEMS ranked)
# The main menu's atlas.
orvalen_assets(FOLDER ui/interface FILES interface_menu.dds interface_menu.txt)
orvalen_assets(FOLDER ui/cursors FILES cursor_hand_0.dds cursor_hand_1.dds cursor_hand_2.dds cursor_hand_3.dds)

# The people of the farm (resource group "General" through models/).
set(_characters models/characters)
orvalen_assets(FOLDER ${_characters} FILES character_adult.skeleton character_child.skeleton
               INPUTS scripts/game/activities.xml)
set(_files character_head.skeleton character_baby1.mesh character_baby1.model character_shadow1.mesh
           characters.program figure_main.vert figure_skinned.vert figure_main.frag figure_main_textured.frag
           characters.material character_cloth.dds)
foreach(body man1 man2 man3 woman1 woman2 woman3 mlaborer0 mlaborer1 mlaborer2 mlaborer3
    boy1 boy2 boy3 girl1 girl2 girl3)
  list(APPEND _files character_${body}.mesh character_${body}.model character_${body}.attachments)
endforeach()
foreach(head mhead1 mhead2 mhead3 mhead4 fhead1 fhead2 fhead3 fhead4
    boyhead1 boyhead2 boyhead3 girlhead1 girlhead2 girlhead3)
  list(APPEND _files character_${head}.mesh)
endforeach()
orvalen_assets(FOLDER ${_characters} FILES ${_files})
# Hair: children's without hats; men wear hat1 to hat5, women hat1 to hat4 (hat0 is none).
# One family per hair style, so that a build on several cores shares them out.
foreach(hair 1 2 3 4)
  set(_files "")
  foreach(head boyhead1 boyhead2 boyhead3 girlhead1 girlhead2 girlhead3)
    list(APPEND _files character_${head}_hair${hair}.mesh)
  endforeach()
  foreach(hat 0 1 2 3 4 5)
    foreach(head mhead1 mhead2 mhead3 mhead4)
      list(APPEND _files character_${head}_hair${hair}_hat${hat}.mesh)
    endforeach()
  endforeach()
  foreach(hat 0 1 2 3 4)
    foreach(head fhead1 fhead2 fhead3 fhead4)
      list(APPEND _files character_${head}_hair${hair}_hat${hat}.mesh)
    endforeach()
  endforeach()
  orvalen_assets(FOLDER ${_characters} FILES ${_files})
endforeach()

# The tools in their hands.
set(_files tools.material)
foreach(tool apple axe basket brush feedbag fertilizerbag hammer hoe mallet milkpail scythe seedbag shears smallbasket
             smallbasket_eggs spade spoon stool wateringcan)
  list(APPEND _files tool_${tool}.mesh)
endforeach()
orvalen_assets(FOLDER models/tools FILES ${_files})
# The fisher's rod, with the skeleton that plays along with the fisher.
orvalen_assets(FOLDER models/tools FILES tool_fishingrod.mesh tool_fishingrod.skeleton)

# The buildings' parts: the farmhouse door, and the farmhouse with its layout,
# the states of house and kitchen and the building sites between the levels.
set(_files farmhouse_door.mesh farmhouse_door.model buildings.material
           farmhouse.xml farmhouse.material farmhouse_bell.skeleton farmhouse_bell.mesh farmhouse_table.mesh
           farmhouse_timber.mesh farmhouse_scaffold.mesh)
foreach(state house1 house2 porch kitchen1 kitchen2)
  list(APPEND _files farmhouse_${state}.model farmhouse_${state}.mesh)
endforeach()
foreach(site level1 level2 level3)
  list(APPEND _files farmhouse_${site}_upgrade.model)
endforeach()
orvalen_assets(FOLDER models/buildings FILES ${_files})

# The farms that come with the game, each with the scenes of the scenarios
# played on it (a story's and the sandbox's).
orvalen_assets(FOLDER models/farms/meadow
               FILES meadow_terrain.mesh meadow_skirt.mesh meadow.scene greenvale_1.scene meadow_sandbox.scene meadow.cameralimits
                     meadow.material meadow_roadmarker.mesh meadow_fencepost.mesh meadow_bush.mesh
                     misc_laborersign.mesh meadow_pond.mesh meadow_pond1.model)
foreach(_farm_scenes hollow:greenvale_2 ridge:greenvale_3)
  string(REPLACE ":" ";" _farm_scenes ${_farm_scenes})
  list(GET _farm_scenes 0 _farm)
  list(GET _farm_scenes 1 _story)
  orvalen_assets(FOLDER models/farms/${_farm}
                 FILES ${_farm}_terrain.mesh ${_farm}_skirt.mesh ${_farm}.scene ${_story}.scene ${_farm}_sandbox.scene
                       ${_farm}.cameralimits ${_farm}.material ${_farm}_roadmarker.mesh ${_farm}_fencepost.mesh
                       ${_farm}_bush.mesh ${_farm}_pond.mesh ${_farm}_pond1.model)
endforeach()
# The ground's programs and the textures of the cloud shadows over it, by sky.
orvalen_assets(FOLDER materials FILES terrain.program terrain.vert terrain.frag
               clouds_spring.dds clouds_sunny.dds clouds_cloudy.dds clouds_rainy.dds)

# The particles' puff, beside the particles' own scripts.
orvalen_assets(FOLDER particles FILES effects_puff.dds)

# The icons over workplaces (resource group "General" through models/).
set(_misc models/misc)
set(_files misc_jobicon.model misc_jobicon_workers.mesh misc_jobicon_kind.mesh misc_emptyplanicon.mesh
           misc_icons.material)
foreach(frame 0 1 2 3)
  list(APPEND _files misc_jobicon_workers_${frame}.dds misc_jobicon_kind_${frame}.dds)
endforeach()
orvalen_assets(FOLDER ${_misc} FILES ${_files})
# The manager tool's marks under the selected character and where an order goes.
orvalen_assets(FOLDER ${_misc}
               FILES misc_characterselection.model misc_characterdestination.model misc_characterselection.mesh
                     misc_characterselection2.mesh misc_characterdestination.mesh misc_selection.material)
# The plan tool's resize arrows on a corral's sides.
orvalen_assets(FOLDER ${_misc} FILES misc_resizearrow.mesh misc_resizearrow_target.mesh misc_resizearrow.material)
# The plan tool's product icons over planned crops, trees and corrals.
set(_files producticons.material)
foreach(crop ${_field_crops} ${_vegetables})
  string(REGEX REPLACE ":.*" "" crop ${crop})
  list(APPEND _files vegetable_${crop}_icon.mesh)
endforeach()
foreach(kind ${_fruit_kinds})
  list(APPEND _files tree_${kind}_icon.mesh)
endforeach()
foreach(species ${_corral_species})
  list(APPEND _files _${species}_icon.mesh)
endforeach()
orvalen_assets(FOLDER models/tilecontent FILES ${_files} ITEMS field-crops vegetables fruits corral-species)
# The debug camera's sky.
orvalen_assets(FOLDER ${_misc} FILES env_sky.mesh env_sky.material)

# The meal and baby props.
orvalen_assets(FOLDER ${_misc}
               FILES misc_foodplate_plate.mesh misc_foodplate_meal.mesh misc_foodplate_stackplates.mesh
                     misc_foodplate.model misc_foodplate_stack.model misc_foodplate_table.mesh
                     misc_foodplate_table_shadow.mesh misc_cradle.mesh misc_cradle_empty.mesh
                     character_cradlebaby.mesh character_cradlebaby.skeleton misc_cradle.model misc_mealprops.material)
# The well with its water and its bucket, the drop-spot marker of prop places, and the parks' bench, fountain
# and gazebo.
set(_files misc_well.mesh misc_well_shadow.mesh misc_well_water.mesh misc_well_bucket.mesh misc_dropspot.mesh misc_park_bench.mesh
           misc_park_fountain.mesh misc_park_gazebo.mesh park_bench.model park_fountain.model park_gazebo.model
           misc_well.material)
foreach(level 0 1 2 3 4)
  list(APPEND _files misc_well_bucket_fill${level}.mesh)
endforeach()
orvalen_assets(FOLDER ${_misc} FILES ${_files})

# What the player plans on the tiles: the plan icon and its materials, the
# selection marker, the critical progress bar and its backgrounds, and the
# models the contents build from (grounds, sticks, stages, fences, tools).
set(_files tilecontent.material tilecontent_construction.mesh misc_tcselection.mesh
           misc_criticalprogress.mesh misc_criticalprogress.skeleton
           misc_criticalprogress_multiple1.mesh misc_criticalprogress_multiple2.mesh
           tilecontent_field_2tiles.mesh tilecontent_field_2tiles_rows.mesh tilecontent_field_2tiles_sticks.mesh
           tilecontent_field_row.mesh
           tilecontent_patch_sticks.mesh tilecontent_patch_4slots.mesh
           tilecontent_patch_build00.mesh tilecontent_patch_build10.mesh
           tilecontent_patch_build11.mesh tilecontent_patch_build01.mesh
           tilecontent_orchard_sticks.mesh tilecontent_orchard_build.mesh
           tilecontent_fence_pole.mesh tilecontent_fence_pole_shadow.mesh tilecontent_fence_edge_shadow.mesh
           tilecontent_fence_manger.mesh tilecontent_fence_manger_shadow.mesh tilecontent_fence_doors.mesh
           tilecontent_coop_ground.mesh tilecontent_coop_door.mesh
           tool_egg.mesh tool_seedling.mesh tool_seedling_shadow.mesh
           tool_fishingspot.mesh tool_fishingspot_shadow.mesh tool_fishingspot.material)
foreach(look 1 2 3 4 5 6)
  list(APPEND _files tilecontent_patch_weed_${look}.mesh)
endforeach()
foreach(level 1 2 3 4 5)
  list(APPEND _files tilecontent_orchard_dirtpile${level}.mesh tilecontent_fence_edge${level}.mesh)
endforeach()
foreach(stage 1 2 3 4 5 6 7)
  list(APPEND _files tilecontent_coop_build${stage}.mesh tilecontent_coop_build${stage}_shadow.mesh)
endforeach()
orvalen_assets(FOLDER models/tilecontent FILES ${_files})

# The animals (resource group "General" through models/): a body per species
# with its model, and skeletons carrying every animation the templates bind.
set(_animals models/animals)
set(_templates "")
foreach(species bigFish butterfly cow horse fish hen duck turkey chicken sheep)
  list(APPEND _templates scripts/game/animals/${species}.xml)
endforeach()
set(_files "")
foreach(body cow horse sheep hen duck turkey chick fish bigfish butterfly)
  list(APPEND _files animal_${body}.skeleton)
endforeach()
orvalen_assets(FOLDER ${_animals} FILES ${_files} INPUTS ${_templates})
set(_files animals.material animal_sheep_shorn.mesh animal_sheep_shorn.model)
foreach(body cow horse sheep hen duck turkey chick fish bigfish butterfly)
  list(APPEND _files animal_${body}.mesh animal_${body}.model)
endforeach()
orvalen_assets(FOLDER ${_animals} FILES ${_files})

# The vegetable patches' plants: the layouts of a slot's plant places, the
# crops' materials (each with its texture of the crop's and the leaves'
# colours), and per vegetable of the design rows its shadow and, in
# each of its variants, the grown and the poor look with their two stages of
# leaves where it grows them. Each entry: name, variants (0: none), big, leaves.
set(_files vegetables_big.model vegetables_small.model patches.material)
foreach(vegetable ${_vegetables})
  string(REPLACE ":" ";" _parts ${vegetable})
  list(GET _parts 0 _name)
  list(GET _parts 1 _variants)
  list(GET _parts 3 _leaves)
  list(APPEND _files vegetable_${_name}_shadow.mesh vegetable_${_name}.dds)
  set(_suffixes "")
  if(_variants EQUAL 0)
    set(_suffixes "NONE")
  else()
    foreach(_n RANGE 1 ${_variants})
      list(APPEND _suffixes _${_n})
    endforeach()
  endif()
  foreach(_suffix ${_suffixes})
    if(_suffix STREQUAL "NONE")
      set(_suffix "")
    endif()
    foreach(_look ${_name}${_suffix} ${_name}${_suffix}_bad)
      list(APPEND _files vegetable_${_look}.mesh)
      if(_leaves)
        list(APPEND _files vegetable_${_look}_leaves1.mesh vegetable_${_look}_leaves2.mesh)
      endif()
    endforeach()
  endforeach()
endforeach()
orvalen_assets(FOLDER models/tilecontent FILES ${_files} ITEMS vegetables)

# Wild land: its looks, each a detailed model of trees and stones and a static
# one, and the felled tree with its skeleton and the stone.
set(_files tilecontent_wild.material tilecontent_wild_ground.mesh
           tilecontent_wild_tree.mesh tilecontent_wild_tree.skeleton tilecontent_wild_tree_shadow.mesh
           tilecontent_wild_tree.model tilecontent_wild_rock.mesh tilecontent_wild_rock_shadow.mesh
           tilecontent_wild_rock.model)
foreach(variant 1 2 3)
  list(APPEND _files tilecontent_wild${variant}.model tilecontent_wild${variant}_static.model
                     tilecontent_wild${variant}_static.mesh)
endforeach()
orvalen_assets(FOLDER models/wild FILES ${_files})

# The orchards' fruit trees, one family per kind: the tree at each stage with
# its shadow, model, attachment file and branches, its fruit and blossom, and
# the piles of fallen fruit; the programs that grow the blossoms and fruit and
# overgrow the crowns.
orvalen_assets(FOLDER models/orchard FILES orchard.material orchard.program orchard_growth.vert orchard_growth.frag
               orchard_crown.vert tree_orchard.skeleton ITEMS fruits)
set(_branches_1 1 2)
set(_branches_2 1 2)
set(_branches_3 1 2)
set(_branches_4 1 2 3)
set(_branches_5 1 2 3 4)
foreach(kind ${_fruit_kinds})
  set(_files tree_${kind}_fruit.mesh tree_${kind}_bloom.mesh)
  foreach(stage 1 2 3 4 5)
    list(APPEND _files tree_${kind}_${stage}.mesh tree_${kind}_${stage}_shadow.mesh
                       tree_${kind}_${stage}.model tree_${kind}_${stage}.attachments)
    foreach(branch ${_branches_${stage}})
      list(APPEND _files tree_${kind}_${stage}_branch${branch}.mesh)
    endforeach()
  endforeach()
  list(APPEND _files tree_${kind}_fruits_ground1.mesh tree_${kind}_fruits_ground1_1.model
                     tree_${kind}_fruits_ground1_2.model)
  foreach(variant 2 3)
    list(APPEND _files tree_${kind}_fruits_ground${variant}.mesh)
    foreach(n 1 2 3 4)
      list(APPEND _files tree_${kind}_fruits_ground${variant}_${n}.model)
    endforeach()
  endforeach()
  orvalen_assets(FOLDER models/orchard FILES ${_files} ITEMS fruits)
endforeach()

# The fields' rows: the sown ground, and each field crop in its two row
# directions, normal and bad, with the skeleton of its harvest animations.
set(_files fields.material tilecontent_field_sown_horizontal.mesh tilecontent_field_sown_vertical.mesh)
foreach(crop ${_field_crops})
  list(APPEND _files vegetable_${crop}.skeleton)
  foreach(suffix horizontal vertical)
    list(APPEND _files vegetable_${crop}_${suffix}.mesh vegetable_${crop}_${suffix}_bad.mesh)
  endforeach()
endforeach()
orvalen_assets(FOLDER models/fields FILES ${_files} ITEMS field-crops)

# The berry bushes the scenarios place: the plants of a cluster with their
# shadow, each cluster look's model and the bunches of berries its nodes carry.
set(_files vegetable_strawbery.material vegetable_strawbery_plant.mesh vegetable_strawbery_plant_shadow.mesh)
foreach(look 1 2 3)
  list(APPEND _files vegetable_strawbery_cluster${look}.model vegetable_strawbery_fruits${look}.mesh)
endforeach()
orvalen_assets(FOLDER models/bushes FILES ${_files})
# The flower beds: each flower's stem and bloom, the decorations with their
# shadows, the markers of spots and empty beds, and their materials.
set(_files flowers.material flower_shadow.mesh misc_emptyflowerbed.mesh misc_emptyflowerbed_cloud.mesh)
foreach(flower rose tulip daisy)
  list(APPEND _files flower_${flower}.mesh flower_${flower}_bloom.mesh)
endforeach()
foreach(decoration gnome garden_bench birdbath lantern)
  list(APPEND _files item_${decoration}.mesh item_${decoration}_shadow.mesh)
endforeach()
foreach(marker empty occupied placementoccupied placementok)
  list(APPEND _files misc_flowerbedhelper_${marker}.mesh)
endforeach()
orvalen_assets(FOLDER models/flowers FILES ${_files})

orvalen_generated_data(${_assetgen_outputs})
