#pragma once

#include "game/core/GameplayHub.h"
#include "game/present/AlphaFader.h"
#include "game/present/InstanceManagerGeometry.h"
#include "game/present/PresentationHost.h"
#include "game/present/SoundManager.h"

#include <functional>
#include <memory>
#include <string>

namespace OrvalenTest
{

/** A presentation host over a test scene, with a sound manager that stays
    off, a hub of its own unless the test has one, and an alpha fader that
    only the test steps. */
class PresentTestHost : public Game::PresentationHost
{
public:
    explicit PresentTestHost(Ogre::SceneManager* scene) : mpScene(scene)
    {
        if (Game::GameplayHub::singlePtr() == nullptr)
            mpHub.reset(new Game::GameplayHub());
    }

    Ogre::SceneManager* getSceneManager() const override { return mpScene; }
    std::string getUniqueName() override { return std::to_string(mCounter++); }
    Game::SoundManager& getSoundManager() override { return mSound; }
    bool isDebugView() const override { return debugView; }
    void setDebugView(bool on) override { debugView = on; }
    bool isInstancingDisabled() const override { return instancingDisabled; }
    Game::InstancedGeometry* createInstancedGeometry(const std::string& name) override
    {
        return makeInstancedGeometry ? makeInstancedGeometry(name) : new Game::InstanceManagerGeometry(mpScene, name);
    }

    Game::AlphaFader& getAlphaFader() override { return mFader; }

    Game::GameplayHub& hub() { return Game::GameplayHub::single(); }

    bool debugView = false;
    bool instancingDisabled = false;
    /// Makes the instanced geometries; unset, the engine's own (which need a window).
    std::function<Game::InstancedGeometry*(const std::string&)> makeInstancedGeometry;

private:
    Ogre::SceneManager* mpScene;
    int mCounter = 0;
    std::unique_ptr<Game::GameplayHub> mpHub;
    Game::SoundManager mSound;
    Game::AlphaFader mFader{false}; ///< the application's; stepped by the test
};

} // namespace OrvalenTest
