#pragma once

#include "qor/QorLog.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace DesignTest
{

/** Every table and column the design data reads, without constraints, so
    that a case can hold NULLs, repeated names or rows out of order. */
const char* const kLooseSchema = R"sql(
CREATE TABLE contents (id INTEGER, name TEXT, id_home INTEGER, id_product INTEGER, price INTEGER,
    revenue INTEGER, id_rank INTEGER, catalog_picture TEXT, catalog_category INTEGER, catalog_ribbons INTEGER);
CREATE TABLE animals (id INTEGER, id_contents INTEGER, is_male INTEGER, animal_name TEXT);
CREATE TABLE vegetables (id_contents INTEGER, variations INTEGER, is_big INTEGER, has_leaves INTEGER);
CREATE TABLE flowerbed_props (id_contents INTEGER, mesh TEXT, material TEXT, side INTEGER, is_flower INTEGER,
    grow_time INTEGER);
CREATE TABLE yields (id_content INTEGER, bonus_price REAL, discount_price REAL, fitness_weight INTEGER,
    weather_weight INTEGER, work_weight REAL);
CREATE TABLE foods (name TEXT, portion_costs INTEGER, preparation_time INTEGER, cooking_time INTEGER,
    popularity INTEGER, id_food_effect INTEGER, id_trait_modifier INTEGER, effect_param INTEGER,
    id_rank INTEGER, catalog_picture TEXT);
CREATE TABLE props (name TEXT, model TEXT, controller_class TEXT, has_active_entity INTEGER, action_points TEXT);
CREATE TABLE ranks (id INTEGER, points INTEGER);
CREATE TABLE countries (id INTEGER);
CREATE TABLE scenarios (id INTEGER, id_country INTEGER, sequence INTEGER, id_rank INTEGER, name TEXT,
    difficulty INTEGER, available INTEGER, picture INTEGER);
CREATE TABLE character_bodies (name TEXT, is_male INTEGER);
CREATE TABLE character_heads (name TEXT, is_male INTEGER);
)sql";

/// Writes a database file made by running the SQL text; fails the test on an SQL error.
inline void writeDatabase(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

/** A temporary folder with a log file of its own, in which a case writes
    its design files. */
class DesignFilesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDir = OrvalenTest::makeTempDir("design");
        mLogPath = mDir + "/Run.log";
        mpLog.reset(new QOR::Log(mLogPath.c_str()));
    }
    void TearDown() override { mpLog.reset(); }

    /// A database of the loose schema and the given rows, named in the folder.
    std::string looseDb(const std::string& rows, const std::string& name = "content.db")
    {
        const std::string path = mDir + "/" + name;
        writeDatabase(path, std::string(kLooseSchema) + rows);
        return path;
    }

    std::string writeFile(const std::string& name, const std::string& text)
    {
        const std::string path = mDir + "/" + name;
        std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
        out << text;
        return path;
    }

    bool logContains(const std::string& text) const
    {
        std::ifstream in(mLogPath.c_str());
        for (std::string line; std::getline(in, line);)
        {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    std::string mDir;
    std::string mLogPath;
    std::unique_ptr<QOR::Log> mpLog;
};

} // namespace DesignTest
