# Sound files synthesised at build time: short interface sounds, effect
# sounds and the music, written as Ogg Vorbis below the data folder's
# "sounds/". Each entry pairs a recipe of the generator with its file,
# relative to "sounds/".
set(_soundgen_sounds
  click ui/click.ogg
  show ui/show.ogg
  hide ui/hide.ogg
  idle ui/idle.ogg
  putplan ui/putplan.ogg
  rankpoints ui/rankpoints.ogg
  income_1 ui/income_1.ogg
  income_2 ui/income_2.ogg
  income_3 ui/income_3.ogg
  goal ui/goal.ogg
  rankup ui/rankup.ogg
  envbonus ui/envbonus.ogg
  newstory ui/newstory.ogg
  spring ui/spring.ogg
  summer ui/summer.ogg
  yearend ui/yearend.ogg
  grade ui/grade.ogg
  fail ui/fail.ogg
  intro ui/intro.ogg
  intro_ending ui/intro_ending.ogg
  theme ui/theme.ogg
  theme_noon ui/theme-noon.ogg
  theme_evening ui/theme-evening.ogg
  theme_harvest ui/theme-harvest.ogg
  time_speedup ui/time-speedup.ogg
  rain ui/env-rain.ogg
  ambient_spring_1 ui/ambient_spring_1.ogg
  ambient_spring_2 ui/ambient_spring_2.ogg
  ambient_spring_3 ui/ambient_spring_3.ogg
  ambient_summer_1 ui/ambient_summer_1.ogg
  ambient_summer_2 ui/ambient_summer_2.ogg
  ambient_summer_3 ui/ambient_summer_3.ogg
  assignment fx/assignment.ogg
  nop fx/nop.ogg
  skillup fx/skillup.ogg
  fatigueup fx/fatigueup.ogg
  critical fx/critical.ogg
  refreshment fx/refreshment.ogg
  place fx/place_animal.ogg
  bigyield fx/bigyield.ogg
  cooking fx/kitchen_cooking.ogg
  baby_cry fx/baby_cry.ogg
  baby_care fx/baby_care.ogg
  rain fx/rain.ogg
  eat1 fx/eat_1.ogg
  eat2 fx/eat_2.ogg
  eat3 fx/eat_3.ogg
  talk_man1 fx/talk_man_1.ogg
  talk_man2 fx/talk_man_2.ogg
  talk_man3 fx/talk_man_3.ogg
  talk_woman1 fx/talk_woman_1.ogg
  talk_woman2 fx/talk_woman_2.ogg
  talk_woman3 fx/talk_woman_3.ogg
  hammer_hit fx/hammer_hit.ogg
  axe_chop fx/axe_chop.ogg
  post_hit fx/post_hit.ogg
  rock_drop fx/rock_drop.ogg
  egg_break fx/egg_break.ogg
  hoe_dig fx/hoe_dig.ogg
  hoe_till fx/hoe_till.ogg
  spade_dig fx/spade_dig.ogg
  scythe_cut fx/scythe_cut.ogg
  shears_cut fx/shears_cut.ogg
  saw fx/saw.ogg
  rod_cast fx/rod_cast.ogg
  splash fx/splash.ogg
  water_pour fx/water_pour.ogg
  drink fx/drink.ogg
  cow_refuse fx/cow_refuse.ogg
  horse_refuse fx/horse_refuse.ogg
  sheep_refuse fx/sheep_refuse.ogg
)

add_executable(soundgen ${CMAKE_SOURCE_DIR}/tools/soundgen/main.cpp)
target_compile_options(soundgen PRIVATE ${ORVALEN_WARNINGS})
target_link_libraries(soundgen PRIVATE PkgConfig::SNDFILE)

set(_soundgen_outputs "")
while(_soundgen_sounds)
  list(POP_FRONT _soundgen_sounds _recipe _file)
  set(_output ${ORVALEN_DATA_DIR}/sounds/${_file})
  get_filename_component(_folder ${_output} DIRECTORY)
  add_custom_command(OUTPUT ${_output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_folder}
    COMMAND soundgen ${_recipe} ${_output}
    DEPENDS soundgen
    COMMENT "Generating sounds/${_file}"
    VERBATIM)
  list(APPEND _soundgen_outputs ${_output})
endwhile()
orvalen_generated_data(${_soundgen_outputs})
