#pragma once

#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/design/RuleTables.h"
#include "tests/game/design/DesignDbFixture.h"

#include <memory>
#include <string>

namespace EntityTest
{

/** The bundled rule tables and a few grown-up bodies and heads of both
    sexes, which the traits and the rules about people read. */
class TraitsFixture : public DesignTest::DesignFilesFixture
{
protected:
    void SetUp() override
    {
        DesignFilesFixture::SetUp();
        GameEnums::init();
        mData.loadRuleTables(OrvalenTest::dataDir() + "/scripts/game/rule_tables.xml");
        for (const char* body : {"man1", "man2"})
            mData.addBody(std::unique_ptr<Game::BodyPartInfo>(new Game::BodyPartInfo{body, true}));
        mData.addBody(std::unique_ptr<Game::BodyPartInfo>(new Game::BodyPartInfo{"woman1", false}));
        mData.addHead(std::unique_ptr<Game::BodyPartInfo>(new Game::BodyPartInfo{"mhead1", true}));
        mData.addHead(std::unique_ptr<Game::BodyPartInfo>(new Game::BodyPartInfo{"fhead1", false}));
    }

    Game::RuleTables& tables() { return mData.getRuleTables(); }

    Game::GameDesignData mData;
};

} // namespace EntityTest
