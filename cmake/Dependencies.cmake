# Third-party libraries, all from Debian packages.
find_package(OGRE 1.12 REQUIRED CONFIG COMPONENTS Overlay
             PATHS /usr/lib/x86_64-linux-gnu/OGRE/cmake /usr/lib/OGRE/cmake)
find_package(PkgConfig REQUIRED)
pkg_check_modules(OIS REQUIRED IMPORTED_TARGET OIS)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
find_package(OpenAL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(Threads REQUIRED)
# The interface paints its fonts' glyphs itself (the engine's overlay links it too).
find_package(Freetype REQUIRED)
# Boost, TinyXML, pugixml, SQLite and OIS are linked in statically: each shared object
# costs the loader time before main, and the game is their only user here.
set(Boost_USE_STATIC_LIBS ON)
find_package(Boost 1.74 REQUIRED COMPONENTS serialization program_options thread)
find_package(X11 REQUIRED)

find_path(TINYXML_INCLUDE_DIR tinyxml.h REQUIRED)
find_library(ORVALEN_TINYXML_LIBRARY NAMES libtinyxml.a tinyxml REQUIRED)
add_library(tinyxml_stl INTERFACE)
target_include_directories(tinyxml_stl SYSTEM INTERFACE ${TINYXML_INCLUDE_DIR})
target_link_libraries(tinyxml_stl INTERFACE ${ORVALEN_TINYXML_LIBRARY})
target_compile_definitions(tinyxml_stl INTERFACE TIXML_USE_STL)
# Scene and model files are read with pugixml: a farm's scene parses several
# times faster than with TinyXML, which the other data files keep.
find_path(PUGIXML_INCLUDE_DIR pugixml.hpp REQUIRED)
find_library(ORVALEN_PUGIXML_LIBRARY NAMES libpugixml.a pugixml REQUIRED)
add_library(pugixml_static INTERFACE)
target_include_directories(pugixml_static SYSTEM INTERFACE ${PUGIXML_INCLUDE_DIR})
target_link_libraries(pugixml_static INTERFACE ${ORVALEN_PUGIXML_LIBRARY})

find_library(ORVALEN_SQLITE3_ARCHIVE NAMES libsqlite3.a)
if(ORVALEN_SQLITE3_ARCHIVE)
  set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION ${ORVALEN_SQLITE3_ARCHIVE}
    INTERFACE_LINK_LIBRARIES "Threads::Threads;${CMAKE_DL_LIBS};m")
endif()
find_library(ORVALEN_OIS_ARCHIVE NAMES libOIS.a)
if(ORVALEN_OIS_ARCHIVE)
  # An imported archive, so that the linker sees X11 after it.
  add_library(orvalen_ois_archive STATIC IMPORTED)
  set_target_properties(orvalen_ois_archive PROPERTIES IMPORTED_LOCATION ${ORVALEN_OIS_ARCHIVE}
    INTERFACE_LINK_LIBRARIES X11::X11)
  set_property(TARGET PkgConfig::OIS PROPERTY INTERFACE_LINK_LIBRARIES orvalen_ois_archive)
endif()

# The folder with the engine's plug-ins, written into the generated plug-in file.
get_target_property(_ogre_main_location OgreMain IMPORTED_LOCATION_NONE)
if(NOT _ogre_main_location)
  get_target_property(_ogre_main_location OgreMain LOCATION)
endif()
get_filename_component(_ogre_lib_dir ${_ogre_main_location} DIRECTORY)
set(ORVALEN_OGRE_PLUGIN_DIR ${_ogre_lib_dir}/OGRE CACHE PATH "Folder of the OGRE plug-ins")
