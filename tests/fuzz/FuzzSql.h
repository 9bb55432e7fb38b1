#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/** Turning a fuzzer's input into an SQLite database for the targets that
    read one: an input that starts like an SQLite file is the file itself;
    any other input is SQL of which only row changes run. */
namespace FuzzSql
{

/// Whether the bytes start with SQLite's file header.
bool isDatabaseFile(const std::uint8_t* data, std::size_t size);

/** Makes a new database at the path: runs the setup SQL (the schema), then
    the statements of the rows SQL that insert, update, delete or replace
    rows, and nothing else they hide (no attaching, pragmas or schema
    changes), within a bounded number of steps. False when the setup
    failed or the database could not be made. */
bool buildDatabase(const std::string& path, const std::string& setup, const std::string& rows);

} // namespace FuzzSql
