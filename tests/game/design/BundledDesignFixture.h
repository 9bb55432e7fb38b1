#pragma once

#include "game/core/Language.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <string>

namespace OrvalenTest
{

/** The whole bundled design, loaded once per suite as the game loads it at
    start-up, with the bundled language texts (no language chosen). */
class BundledDesignFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        GameEnums::init();
        const std::string dir = dataDir() + "/scripts/game/";
        sData = new Game::GameDesignData;
        sData->loadDesign(dir);
        sLanguage = new Game::Language;
        sLanguage->load(dir + "language.tmx", "");
    }

    static void TearDownTestSuite()
    {
        delete sLanguage;
        sLanguage = nullptr;
        delete sData;
        sData = nullptr;
    }

    static inline Game::GameDesignData* sData = nullptr;
    static inline Game::Language* sLanguage = nullptr;
};

} // namespace OrvalenTest
