// The design database "content.db". An input that starts like an SQLite file
// is the file itself, damaged; any other input is SQL that changes the rows
// of the bundled schema, of which only INSERT, UPDATE, DELETE and REPLACE
// statements run.

#include "game/design/GameDesignData.h"
#include "tests/fuzz/FuzzSql.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#ifndef ORVALEN_CONTENT_SCHEMA
#error "ORVALEN_CONTENT_SCHEMA must name the design database's schema file"
#endif

namespace
{

const std::string& schema()
{
    static const std::string text = [] {
        std::ifstream in(ORVALEN_CONTENT_SCHEMA);
        if (!in)
        {
            std::fprintf(stderr, "cannot read %s\n", ORVALEN_CONTENT_SCHEMA);
            std::abort();
        }
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    std::string path;
    if (FuzzSql::isDatabaseFile(data, size))
        path = FuzzSupport::writeScratchFile("content.db", data, size);
    else
    {
        path = FuzzSupport::writeScratchFile("content.db", nullptr, 0);
        if (!FuzzSql::buildDatabase(path, schema(), std::string(reinterpret_cast<const char*>(data), size)))
            return 0;
    }
    FuzzSupport::expectUsedOrRefused([&] {
        Game::GameDesignData design;
        design.loadContentDb(path);
    });
    return 0;
}
