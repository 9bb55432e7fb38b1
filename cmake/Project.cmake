# Flags and helpers shared by every target of the project.
set(ORVALEN_WARNINGS -Wall -Wextra)
option(ORVALEN_WERROR "Turn compiler warnings into errors" OFF)
if(ORVALEN_WERROR)
  list(APPEND ORVALEN_WARNINGS -Werror)
endif()

# A float converted to an integer that cannot hold it is undefined behaviour
# that -fsanitize=undefined does not look for: it is added by name.
if(ORVALEN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# One precompiled header for every target: the heavy engine and standard headers.
add_library(orvalen_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(orvalen_pch PUBLIC OgreMain tinyxml_stl)
target_include_directories(orvalen_pch PUBLIC ${CMAKE_SOURCE_DIR})
target_precompile_headers(orvalen_pch PUBLIC ${CMAKE_SOURCE_DIR}/cmake/pch.h)

# orvalen_use_pch(TARGET PCH): TARGET reuses the precompiled header of PCH. The
# headers inside it need the engine's and TinyXML's include folders and
# definitions even where TARGET links neither.
function(orvalen_use_pch target pch)
  foreach(lib OgreMain tinyxml_stl)
    target_include_directories(${target} SYSTEM PRIVATE
      $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
      $<TARGET_PROPERTY:${lib},INTERFACE_COMPILE_DEFINITIONS>)
  endforeach()
  target_precompile_headers(${target} REUSE_FROM ${pch})
endfunction()

# orvalen_library(NAME DIR [DEPENDS ...] [LIBS ...]): a static library of every
# source in DIR. DEPENDS names the project's own libraries it includes, LIBS the
# outside ones. The declared table is written to the build folder, where the
# dependency check holds every include against it.
function(orvalen_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER _sources EXCLUDE REGEX "/main\\.cpp$")
  file(GLOB _headers CONFIGURE_DEPENDS ${dir}/*.h)
  add_library(${name} STATIC ${_sources} ${_headers})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${ORVALEN_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} ${ARG_LIBS})
  orvalen_use_pch(${name} orvalen_pch)
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${dir})
  string(REPLACE ";" " " _deps "${ARG_DEPENDS}")
  set_property(GLOBAL APPEND PROPERTY ORVALEN_LIBRARY_TABLE "${name} ${_rel} ${_deps}")
  set_property(GLOBAL APPEND PROPERTY ORVALEN_LIBRARY_DIRS "${_rel}=${name}")
endfunction()

# orvalen_library_for_dir(OUT DIR): the library built from DIR (relative to
# the source root), or "" when none is.
function(orvalen_library_for_dir out dir)
  get_property(_dirs GLOBAL PROPERTY ORVALEN_LIBRARY_DIRS)
  set(_found "")
  foreach(entry ${_dirs})
    if(entry MATCHES "^${dir}=(.*)$")
      set(_found ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# Writes the declared table, one line per library: name, folder, dependencies.
function(orvalen_write_library_table file)
  get_property(_table GLOBAL PROPERTY ORVALEN_LIBRARY_TABLE)
  set(_text "")
  foreach(line ${_table})
    string(STRIP "${line}" line)
    string(APPEND _text "${line}\n")
  endforeach()
  file(WRITE ${file} "${_text}")
endfunction()
