#pragma once

#include "game/core/GameplayHub.h"
#include "game/present/PresentationHost.h"
#include "game/present/SoundManager.h"

#include <string>

namespace OrvalenTest
{

/// A presentation host over a test scene, with its own hub and a sound manager that stays off.
class PresentTestHost : public Game::PresentationHost
{
public:
    explicit PresentTestHost(Ogre::SceneManager* scene) : mpScene(scene) {}

    Ogre::SceneManager* getSceneManager() const override { return mpScene; }
    std::string getUniqueName() override { return std::to_string(mCounter++); }
    Game::SoundManager& getSoundManager() override { return mSound; }
    bool isDebugView() const override { return debugView; }

    Game::GameplayHub& hub() { return mHub; }

    bool debugView = false;

private:
    Ogre::SceneManager* mpScene;
    int mCounter = 0;
    Game::GameplayHub mHub;
    Game::SoundManager mSound;
};

} // namespace OrvalenTest
