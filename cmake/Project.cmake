# Flags and helpers shared by every target of the project.

# The linker: mold or lld when installed (tools/deps.sh installs lld), else
# the system's. Each test program links every library it tests, and GNU ld
# spends several times as long on that.
set(ORVALEN_LINKER "auto" CACHE STRING "Linker: auto (mold, then lld, when found), bfd, gold, lld or mold")
set_property(CACHE ORVALEN_LINKER PROPERTY STRINGS auto bfd gold lld mold)
include(CheckLinkerFlag)
set(_linker "${ORVALEN_LINKER}")
if(_linker STREQUAL "auto")
  set(_linker "")
  foreach(_candidate mold lld)
    check_linker_flag(CXX "-fuse-ld=${_candidate}" ORVALEN_HAVE_LINKER_${_candidate})
    if(ORVALEN_HAVE_LINKER_${_candidate})
      set(_linker ${_candidate})
      break()
    endif()
  endforeach()
endif()
if(_linker)
  add_link_options(-fuse-ld=${_linker})
  message(STATUS "Linker: ${_linker}")
endif()

# GCC collects its garbage again and again while it compiles a batch of
# sources (see ORVALEN_UNITY_BUILD), a tenth of the batch's time; with a
# larger heap before the first collection it collects once or never. The
# largest batch then takes 2 GB where it took 1.4 GB.
set(ORVALEN_COMPILER_HEAP_MB 1024 CACHE STRING "GCC: memory a compiler takes before it first collects its garbage, in MB (0: GCC's own choice)")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND ORVALEN_COMPILER_HEAP_MB GREATER 0)
  math(EXPR _heap_kb "${ORVALEN_COMPILER_HEAP_MB} * 1024")
  add_compile_options(--param=ggc-min-expand=100 --param=ggc-min-heapsize=${_heap_kb})
endif()

set(ORVALEN_WARNINGS -Wall -Wextra)
option(ORVALEN_WERROR "Turn compiler warnings into errors" OFF)
if(ORVALEN_WERROR)
  list(APPEND ORVALEN_WARNINGS -Werror)
endif()

# A float converted to an integer that cannot hold it is undefined behaviour
# that -fsanitize=undefined does not look for: it is added by name. The
# sanitizers' build is unoptimised: optimising the instrumented code took
# half of that build's time, and the tests ran no faster for it (most of
# their time goes to the engine and to starting processes). The warnings
# that need the optimiser come from the optimised build.
set(ORVALEN_SANITIZER_COMPILE_OPTIONS -fsanitize=address,undefined,float-cast-overflow
  -fno-omit-frame-pointer -fno-sanitize-recover=undefined,float-cast-overflow)
# The sanitizers' programs link as fixed-address executables: their
# instrumented data holds some two million addresses (UndefinedBehaviorSanitizer
# keeps a record of every check), and in a position-independent program the
# loader relocated each of them, writing the whole data section, at every
# start: a third of a small test's processor time, and of each start of the
# game by the tests. The optimised twin and ./play's game stay
# position-independent.
set(ORVALEN_SANITIZER_LINK_OPTIONS -fsanitize=address,undefined,float-cast-overflow -no-pie)
if(ORVALEN_SANITIZE)
  add_compile_options(${ORVALEN_SANITIZER_COMPILE_OPTIONS})
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    # Line tables only: enough for the sanitizers' stacks, and the build
    # takes far less time than with full debugging information.
    add_compile_options(-O0 -g1)
  endif()
  # The sanitizers' checks make GCC see values "maybe used uninitialised" where
  # none is (inside std::regex, for one); the optimised build keeps the warning.
  list(APPEND ORVALEN_WARNINGS -Wno-maybe-uninitialized)
  add_link_options(${ORVALEN_SANITIZER_LINK_OPTIONS})
endif()

# The test build carries an optimised twin of the game: with
# ORVALEN_OPTIMISED_TWIN, every library, the game and every test program is
# built a second time, optimised as ./play builds the game and without the
# sanitizers, under the same name with the suffix "_opt". Faults such as a
# freed address reused show only there. The test programs of both kinds link
# the same compiled test code, which is built once, without the sanitizers:
# the game's code under test keeps every check in the sanitizers' kind.
# The twin carries no debugging information: GCC makes the same code without
# it, no sanitizer reads it there, and its line tables took an eighth of the
# twin's build.
option(ORVALEN_OPTIMISED_TWIN "With ORVALEN_SANITIZE: also build the libraries, the game and the tests optimised, without the sanitizers" OFF)
if(ORVALEN_OPTIMISED_TWIN AND NOT ORVALEN_SANITIZE)
  message(FATAL_ERROR "ORVALEN_OPTIMISED_TWIN is the optimised twin of a sanitizer build: turn ORVALEN_SANITIZE on, or build optimised alone")
endif()
set(ORVALEN_OPTIMISED_OPTIONS -O2 -g0 -DNDEBUG)

# orvalen_without_sanitizers(TARGET [OPTION ...]): TARGET is built without the
# sanitizers, the sanitizer build's own optimisation and debugging levels and
# its warning exception, and with the OPTIONS instead.
function(orvalen_without_sanitizers target)
  get_target_property(_compile ${target} COMPILE_OPTIONS)
  if(NOT _compile)
    set(_compile "")
  endif()
  list(REMOVE_ITEM _compile ${ORVALEN_SANITIZER_COMPILE_OPTIONS} -O0 -g1 -Wno-maybe-uninitialized)
  list(APPEND _compile ${ARGN})
  get_target_property(_link ${target} LINK_OPTIONS)
  if(NOT _link)
    set(_link "")
  endif()
  list(REMOVE_ITEM _link ${ORVALEN_SANITIZER_LINK_OPTIONS})
  set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "${_compile}" LINK_OPTIONS "${_link}")
endfunction()

# orvalen_optimised_twin(OUT LIBRARIES...): the optimised twins of the
# project's own libraries among LIBRARIES, and the outside ones unchanged.
function(orvalen_optimised_twin out)
  set(_twins "")
  foreach(_lib ${ARGN})
    if(TARGET ${_lib}_opt)
      list(APPEND _twins ${_lib}_opt)
    else()
      list(APPEND _twins ${_lib})
    endif()
  endforeach()
  set(${out} ${_twins} PARENT_SCOPE)
endfunction()

# orvalen_build_tool(TARGET): TARGET makes data at build time and is not the
# game: it builds optimised and without the sanitizers, so that the data of
# every build is made quickly.
# A tool that links the game's own libraries shares their build instead.
function(orvalen_build_tool target)
  get_target_property(_libs ${target} LINK_LIBRARIES)
  get_property(_own GLOBAL PROPERTY ORVALEN_LIBRARY_TABLE)
  foreach(_lib ${_libs})
    if(_own MATCHES "(^|;)${_lib} ")
      return()
    endif()
  endforeach()
  orvalen_without_sanitizers(${target} -O2 -g0)
endfunction()

# Unity builds: each library and test program compiles its sources in
# batches, one translation unit per batch, which spares building the same
# engine and test templates again for every file. A name kept private to a
# file (static, or in an unnamed namespace) must then be unique within its
# folder.
# A batch holds a whole folder today (game/ui, the largest, has 58 sources):
# each batch builds the engine, standard and test templates it uses once more,
# and one batch of a folder took half the time of three of it. Split in two,
# game/ui took 90 s where it takes 78 in one, and game/content's last source
# alone in a second batch took 7 s. The limit keeps a batch's memory bounded
# as folders grow: the largest takes 2 GB.
option(ORVALEN_UNITY_BUILD "Compile each library and test program in batches of sources" OFF)
set(ORVALEN_UNITY_BATCH_SIZE 64 CACHE STRING "Sources per batch of a unity build")

# orvalen_unity(TARGET): TARGET is built in batches when unity builds are on.
function(orvalen_unity target)
  if(ORVALEN_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORVALEN_UNITY_BATCH_SIZE})
    # A test fixture kept private to its file is the base of the tests'
    # classes; compiled inside a batch, GCC takes that for a header's doing.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# A source compiled in a batch sees what the sources before it included, so
# a header it forgot goes unnoticed until a build without batches. With
# ORVALEN_SOURCES_ALONE every source of the libraries, the test programs, the
# fuzz targets and the benchmarks is also compiled alone, parsed and checked
# only (-fsyntax-only), with the flags and precompiled header of its target,
# one step per source and nothing linked: the target orvalen_sources_alone,
# part of the default build. A source that misses an include fails there,
# naming the source. A source the build already compiles alone is not checked
# again: the first of each batch follows the precompiled header alone, and
# without batches every source does.
# The steps run through the launcher tools/alone/AloneCheck.cpp, which keys
# each step by what it reads (the toolchain's package versions, the
# arguments, the text of every file of the project it includes) and skips a
# step whose key the repository's record tools/alone/checked.txt holds: the
# same input passed before. A step is parsed only when its source, a header
# it reads or the toolchain changed since the record; ./test writes the keys
# of the steps that passed into the record after the build (the target
# orvalen_alone_record), so that a clean clone checks only what changed
# since. A step parsed is also kept by ccache, when there is one.
option(ORVALEN_SOURCES_ALONE "Check that every source compiles alone, outside its batch" OFF)
if(ORVALEN_SOURCES_ALONE)
  add_custom_target(orvalen_sources_alone ALL)
endif()
set(ORVALEN_ALONE_RECORD ${CMAKE_SOURCE_DIR}/tools/alone/checked.txt)
set(ORVALEN_ALONE_LOG ${CMAKE_BINARY_DIR}/alone/passed.log)
set(ORVALEN_ALONE_STAMP ${CMAKE_BINARY_DIR}/alone/toolchain.txt)
set(ORVALEN_ALONE_CHECK ${CMAKE_BINARY_DIR}/tools/alone_check)

# A header must compile on its own: a source that includes it first, or
# alone, then builds whatever batch it lands in. With ORVALEN_HEADERS_ALONE
# every header of the libraries is parsed alone, in a source of one line
# that includes it, with the flags, definitions and precompiled header of its
# library: the target orvalen_headers_alone, part of the default build. Such a
# source makes no code, so each costs about what parsing its includes beyond
# the precompiled header does; a header is checked again only when it or what
# it includes changes, and the record above (and ccache) keep the answers.
# With both checks on, a header and the source of its name that includes it
# are checked in one step, the header first: the source's step reads the
# header's includes anyway, and each step costs as much again in loading the
# precompiled header and starting the compiler.
option(ORVALEN_HEADERS_ALONE "Check that every header of the libraries compiles on its own" OFF)
if(ORVALEN_HEADERS_ALONE)
  add_custom_target(orvalen_headers_alone ALL)
endif()

# The launcher of both checks, built like the build's other tools (and for
# the tests, which try it on a sample), and the toolchain's stamp it keys the
# steps with, written anew at every build.
if(ORVALEN_SOURCES_ALONE OR ORVALEN_HEADERS_ALONE OR ORVALEN_TESTS)
  add_executable(orvalen_alone_check ${CMAKE_SOURCE_DIR}/tools/alone/AloneCheck.cpp)
  set_target_properties(orvalen_alone_check PROPERTIES OUTPUT_NAME alone_check UNITY_BUILD OFF
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  target_compile_options(orvalen_alone_check PRIVATE ${ORVALEN_WARNINGS})
  orvalen_without_sanitizers(orvalen_alone_check -O2 -g0)
endif()
if(ORVALEN_SOURCES_ALONE OR ORVALEN_HEADERS_ALONE)
  add_custom_target(orvalen_alone_toolchain
    COMMAND ${CMAKE_COMMAND} -DOUT=${ORVALEN_ALONE_STAMP} -DCOMPILER=${CMAKE_CXX_COMPILER}
      -DDEPS=${CMAKE_SOURCE_DIR}/tools/deps.sh -P ${CMAKE_SOURCE_DIR}/tools/alone/toolchain.cmake
    BYPRODUCTS ${ORVALEN_ALONE_STAMP}
    COMMENT "The toolchain's stamp of the alone checks" VERBATIM)
  add_dependencies(orvalen_alone_toolchain orvalen_alone_check)
  # Not part of the default build: ./test runs it once the build has passed.
  add_custom_target(orvalen_alone_record
    COMMAND ${ORVALEN_ALONE_CHECK} keep --record ${ORVALEN_ALONE_RECORD} --log ${ORVALEN_ALONE_LOG}
      --source-dir ${CMAKE_SOURCE_DIR} --build-dir ${CMAKE_BINARY_DIR}
    COMMENT "The alone checks' record" VERBATIM)
  add_dependencies(orvalen_alone_record orvalen_alone_check)
endif()

# orvalen_first_of_batches(OUT BATCH_SIZE SOURCES...): the SOURCES that a
# build in batches of BATCH_SIZE (0: one batch) compiles first in their batch,
# which they open right after the precompiled header, as if alone; every
# source when there are no batches.
function(orvalen_first_of_batches out batch_size)
  if(NOT ORVALEN_UNITY_BUILD)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(_first "")
  set(_index 0)
  foreach(_source ${ARGN})
    if(_index EQUAL 0)
      list(APPEND _first ${_source})
    endif()
    math(EXPR _index "${_index} + 1")
    if(batch_size GREATER 0 AND _index EQUAL batch_size)
      set(_index 0)
    endif()
  endforeach()
  set(${out} ${_first} PARENT_SCOPE)
endfunction()

# orvalen_alone_checks(TARGET PCH SOURCES... [HEADERS ...] [BUILT_ALONE ...]):
# the checks above for TARGET's SOURCES and HEADERS with the precompiled header
# of PCH: the object library TARGET_alone checks the sources (and the headers
# paired with them), TARGET_headers the other headers. The sources among
# BUILT_ALONE the build compiles alone already. The caller gives both
# libraries TARGET's libraries, flags and definitions where they exist.
function(orvalen_alone_checks target pch)
  cmake_parse_arguments(ARG "" "" "HEADERS;BUILT_ALONE" ${ARGN})
  set(_headers "")
  if(ORVALEN_HEADERS_ALONE)
    set(_headers ${ARG_HEADERS})
  endif()
  set(_steps "")
  if(ORVALEN_SOURCES_ALONE)
    foreach(_source ${ARG_UNPARSED_ARGUMENTS})
      if(_source IN_LIST ARG_BUILT_ALONE)
        continue()
      endif()
      string(REGEX REPLACE "\\.cpp$" ".h" _header ${_source})
      set(_line "")
      if(_header IN_LIST _headers)
        file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_source})
        file(RELATIVE_PATH _header_rel ${CMAKE_SOURCE_DIR} ${_header})
        file(STRINGS ${_source} _line LIMIT_COUNT 1 REGEX "^#include \"${_header_rel}\"")
      endif()
      if(_line)
        list(REMOVE_ITEM _headers ${_header})
        set(_step ${CMAKE_BINARY_DIR}/alone/${_rel})
        file(CONFIGURE OUTPUT ${_step} CONTENT "#include \"${_header_rel}\"\n#include \"${_rel}\"\n")
        list(APPEND _steps ${_step})
      else()
        list(APPEND _steps ${_source})
      endif()
    endforeach()
  endif()
  set(_header_steps "")
  foreach(_header ${_headers})
    file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_header})
    string(REGEX REPLACE "\\.h$" ".cpp" _step ${CMAKE_BINARY_DIR}/headers_alone/${_rel})
    file(CONFIGURE OUTPUT ${_step} CONTENT "#include \"${_rel}\"\n")
    list(APPEND _header_steps ${_step})
  endforeach()
  foreach(_kind alone headers)
    if(_kind STREQUAL "alone")
      set(_these ${_steps})
      set(_umbrella orvalen_sources_alone)
    else()
      set(_these ${_header_steps})
      set(_umbrella orvalen_headers_alone)
    endif()
    if(NOT _these)
      continue()
    endif()
    add_library(${target}_${_kind} OBJECT EXCLUDE_FROM_ALL ${_these})
    # Another launcher, or another toolchain, keys the steps anew.
    set_source_files_properties(${_these} PROPERTIES OBJECT_DEPENDS "${ORVALEN_ALONE_CHECK};${ORVALEN_ALONE_STAMP}")
    target_include_directories(${target}_${_kind} PRIVATE ${CMAKE_SOURCE_DIR})
    set_target_properties(${target}_${_kind} PROPERTIES UNITY_BUILD OFF
      CXX_COMPILER_LAUNCHER "${ORVALEN_ALONE_CHECK};check;--record;${ORVALEN_ALONE_RECORD};--log;${ORVALEN_ALONE_LOG};--stamp;${ORVALEN_ALONE_STAMP};--source-dir;${CMAKE_SOURCE_DIR};--build-dir;${CMAKE_BINARY_DIR};--compiler;${CMAKE_CXX_COMPILER};--;${CMAKE_CXX_COMPILER_LAUNCHER}")
    orvalen_use_pch(${target}_${_kind} ${pch})
    add_dependencies(${target}_${_kind} orvalen_alone_toolchain)
    add_dependencies(${_umbrella} ${target}_${_kind})
  endforeach()
endfunction()

# One precompiled header for every target: the heavy engine and standard
# headers; the optimised twins have their own.
add_library(orvalen_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(orvalen_pch PUBLIC OgreMain tinyxml_stl)
target_include_directories(orvalen_pch PUBLIC ${CMAKE_SOURCE_DIR})
target_precompile_headers(orvalen_pch PUBLIC ${CMAKE_SOURCE_DIR}/cmake/pch.h)
if(ORVALEN_OPTIMISED_TWIN)
  add_library(orvalen_pch_opt OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
  target_link_libraries(orvalen_pch_opt PUBLIC OgreMain tinyxml_stl)
  target_include_directories(orvalen_pch_opt PUBLIC ${CMAKE_SOURCE_DIR})
  target_precompile_headers(orvalen_pch_opt PUBLIC ${CMAKE_SOURCE_DIR}/cmake/pch.h)
  orvalen_without_sanitizers(orvalen_pch_opt ${ORVALEN_OPTIMISED_OPTIONS})
endif()

# orvalen_use_pch(TARGET PCH): TARGET reuses the precompiled header of PCH. The
# headers inside it need the include folders and definitions of the outside
# libraries PCH links (the engine's and TinyXML's, and the test framework's
# for the tests' header) even where TARGET links none of them.
function(orvalen_use_pch target pch)
  get_target_property(_libs ${pch} INTERFACE_LINK_LIBRARIES)
  foreach(lib ${_libs})
    if(TARGET ${lib})
      target_include_directories(${target} SYSTEM PRIVATE
        $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
      target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:${lib},INTERFACE_COMPILE_DEFINITIONS>)
      target_compile_options(${target} PRIVATE
        $<TARGET_PROPERTY:${lib},INTERFACE_COMPILE_OPTIONS>)
    endif()
  endforeach()
  # ... and the definitions PCH was built with.
  target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${pch},INTERFACE_COMPILE_DEFINITIONS>)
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
  orvalen_unity(${name})
  orvalen_first_of_batches(_built_alone ${ORVALEN_UNITY_BATCH_SIZE} ${_sources})
  orvalen_alone_checks(${name} orvalen_pch ${_sources} HEADERS ${_headers} BUILT_ALONE ${_built_alone})
  foreach(_check ${name}_alone ${name}_headers)
    if(TARGET ${_check})
      target_compile_options(${_check} PRIVATE ${ORVALEN_WARNINGS})
      target_link_libraries(${_check} PRIVATE ${ARG_DEPENDS} ${ARG_LIBS})
    endif()
  endforeach()
  if(ORVALEN_OPTIMISED_TWIN)
    # Every library it depends on is the project's own, and has a twin
    # (perhaps declared further on).
    list(TRANSFORM ARG_DEPENDS APPEND _opt OUTPUT_VARIABLE _twin_depends)
    add_library(${name}_opt STATIC ${_sources} ${_headers})
    target_include_directories(${name}_opt PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(${name}_opt PRIVATE ${ORVALEN_WARNINGS})
    target_link_libraries(${name}_opt PUBLIC ${_twin_depends} ${ARG_LIBS})
    orvalen_without_sanitizers(${name}_opt ${ORVALEN_OPTIMISED_OPTIONS})
    orvalen_use_pch(${name}_opt orvalen_pch_opt)
    orvalen_unity(${name}_opt)
  endif()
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
