# The content items of the design rows that the build makes assets for, read
# from the rows themselves (schema.sql and rows.sql beside this file) when the
# build is configured, so that an item is named in its rows alone: the asset
# generator takes them on its command line (tools/assetgen/generate.cmake) and
# keeps only each item's look. A change to the rows configures the build again.
find_program(ORVALEN_SQLITE3 sqlite3 REQUIRED)
set(_content_rows ${CMAKE_CURRENT_LIST_DIR}/schema.sql ${CMAKE_CURRENT_LIST_DIR}/rows.sql)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_content_rows})

# The queries, by list, each giving one entry a row in the rows' order.
set(_kind "CASE WHEN instr(name, '_') > 0 THEN substr(name, 1, instr(name, '_') - 1) ELSE name END")
set(_content_items_field-crops "SELECT name FROM contents WHERE id_home = 1 AND id_product = 1 ORDER BY id")
# name:variations:big:leaves
set(_content_items_vegetables
  "SELECT c.name || ':' || v.variations || ':' || v.is_big || ':' || v.has_leaves FROM vegetables v
   JOIN contents c ON c.id = v.id_contents ORDER BY c.id")
set(_content_items_fruits "SELECT name FROM contents WHERE id_home = 4 AND id_product = 4 ORDER BY id")
# A species is a corral item's name up to its first "_".
set(_content_items_corral-species
  "SELECT ${_kind} FROM contents WHERE id_home = 2 GROUP BY ${_kind} ORDER BY min(id)")
# Every item and food a rank unlocks, the items first.
set(_content_items_ranked
  "SELECT name FROM (SELECT name, 0 AS part, id AS at FROM contents WHERE id_rank >= 1
   UNION ALL SELECT name, 1, rowid FROM foods WHERE id_rank >= 1) ORDER BY part, at")

# orvalen_content_items(OUT LIST): the entries of the LIST (field-crops,
# vegetables, fruits, corral-species, ranked) as a CMake list.
function(orvalen_content_items out list)
  if(NOT DEFINED _content_items_${list})
    message(FATAL_ERROR "orvalen_content_items: no list ${list}")
  endif()
  set(_commands "")
  foreach(_file ${_content_rows})
    list(APPEND _commands ".read ${_file}")
  endforeach()
  execute_process(
    COMMAND ${ORVALEN_SQLITE3} -batch -bail -noheader :memory: ${_commands} "${_content_items_${list}};"
    OUTPUT_VARIABLE _rows ERROR_VARIABLE _errors RESULT_VARIABLE _result OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT _result EQUAL 0 OR _errors)
    message(FATAL_ERROR "Reading the content items ${list} from the design rows failed (${_result}):\n${_errors}")
  endif()
  string(REPLACE "\n" ";" _rows "${_rows}")
  if(NOT _rows)
    message(FATAL_ERROR "The design rows have no content items ${list}")
  endif()
  set(${out} ${_rows} PARENT_SCOPE)
endfunction()

# orvalen_content_items_argument(OUT LIST): the generator's argument
# "--LIST=entry,entry,...".
function(orvalen_content_items_argument out list)
  orvalen_content_items(_entries ${list})
  string(JOIN "," _joined ${_entries})
  set(${out} "--${list}=${_joined}" PARENT_SCOPE)
endfunction()
