# Flags and helpers shared by every target of the project.
set(ORVALEN_WARNINGS -Wall -Wextra)

if(ORVALEN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# One precompiled header for every target: the heavy engine and standard headers.
add_library(orvalen_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(orvalen_pch PUBLIC OgreMain tinyxml_stl)
target_include_directories(orvalen_pch PUBLIC ${CMAKE_SOURCE_DIR})
target_precompile_headers(orvalen_pch PUBLIC ${CMAKE_SOURCE_DIR}/cmake/pch.h)

# orvalen_library(NAME DIR [LIBS ...]): a static library of every source in DIR.
function(orvalen_library name dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER _sources EXCLUDE REGEX "/main\\.cpp$")
  file(GLOB _headers CONFIGURE_DEPENDS ${dir}/*.h)
  add_library(${name} STATIC ${_sources} ${_headers})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${ORVALEN_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  target_precompile_headers(${name} REUSE_FROM orvalen_pch)
endfunction()
