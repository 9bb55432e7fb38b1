#pragma once

#include "game/animal/AnimalTemplate.h"
#include "qor/QorRandom.h"
#include "tests/game/animal/AnimalMaterials.h"
#include "tests/game/animal/TemplateMaker.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace AnimalTest
{

/** The headless engine with the generated animal models and materials, the
    bundled species templates (read once per suite) and a scene of the
    test's own, with the random numbers seeded by the suite. */
class BundledAnimals : public ::testing::Test
{
protected:
    explicit BundledAnimals(std::uint32_t seed) : mSeed(seed) {}

    static void SetUpTestSuite() { sTemplates = readBundledTemplates(); }
    static void TearDownTestSuite() { sTemplates.reset(); }
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        OrvalenTest::useGeneratedModels();
        AnimalTest::readAnimalMaterials();
        mScene = OrvalenTest::createTestScene();
        QOR::seedRandom(mSeed);
    }
    void TearDown() override { OrvalenTest::clearScenes(); }

    static inline std::unique_ptr<Game::AnimalTemplateMap> sTemplates;
    Ogre::SceneManager* mScene = nullptr;

private:
    std::uint32_t mSeed;
};

} // namespace AnimalTest
