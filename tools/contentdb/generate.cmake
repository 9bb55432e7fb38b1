# The design database, built from its SQL text by a small tool of our own.
add_executable(make_content_db ${CMAKE_CURRENT_LIST_DIR}/make_content_db.cpp)
target_link_libraries(make_content_db PRIVATE SQLite::SQLite3)
target_compile_options(make_content_db PRIVATE ${ORVALEN_WARNINGS})

set(_content_db ${ORVALEN_DATA_DIR}/scripts/game/content.db)
set(_content_sql ${CMAKE_CURRENT_LIST_DIR}/schema.sql ${CMAKE_CURRENT_LIST_DIR}/rows.sql)
add_custom_command(OUTPUT ${_content_db}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ORVALEN_DATA_DIR}/scripts/game
  COMMAND make_content_db ${_content_db} ${_content_sql}
  DEPENDS make_content_db ${_content_sql}
  COMMENT "Building the design database"
  VERBATIM)
orvalen_generated_data(${_content_db})
