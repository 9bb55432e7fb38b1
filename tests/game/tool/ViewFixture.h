#pragma once

#include "game/tool/View.h"
#include "gui/Cursor.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreCamera.h>
#include <OgreQuaternion.h>
#include <OgreSceneManager.h>
#include <OgreVector.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ViewTest
{

/// The headless engine with a scene, the game's camera and a View that holds it, reset to the start pose.
class ViewScene : public ::testing::Test
{
protected:
    ViewScene()
    {
        OrvalenTest::headlessOgre();
        scene = OrvalenTest::createTestScene();
        camera = scene->createCamera("Camera");
        view = std::make_unique<Game::View>(scene);
        view->setCamera(camera);
        view->resetCamera();
    }
    ~ViewScene() override
    {
        view.reset();
        OrvalenTest::clearScenes();
    }

    /// Runs the View for the frames, dt each.
    void run(int frames, float dt)
    {
        for (int i = 0; i < frames; ++i)
            view->update(dt);
    }

    Ogre::SceneManager* scene = nullptr;
    Ogre::Camera* camera = nullptr;
    std::unique_ptr<Game::View> view;
};

/// A cursor that stands where the test puts it and records the states it is given.
class CursorDouble : public VelGui::Cursor
{
public:
    CursorDouble() : VelGui::Cursor(Ogre::Vector2(1280, 1024)) {}

    bool hasState(const std::string&) const override { return true; }
    void load(const std::string&, VelGui::Layer*) override {}
    void setState(const std::string& name) override
    {
        mStateName = name;
        states.push_back(name);
    }
    void playState(const std::string& name) override { setState(name); }
    void onPositionChanged(const Ogre::Vector2&) override {}
    void setVisible(bool) override {}
    bool isVisible() const override { return true; }
    Ogre::Vector2 getGroundPoint(float) override { return Ogre::Vector2::ZERO; }
    Ogre::Vector3 getTerrainPoint() override { return terrainPoint; }

    std::vector<std::string> states;                  ///< every state set, in order
    Ogre::Vector3 terrainPoint = Ogre::Vector3::ZERO; ///< where the pointer meets the ground
};

inline void expectNear(const Ogre::Vector3& actual, const Ogre::Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_LT(actual.distance(expected), tolerance)
        << "actual (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

inline void expectNear(const Ogre::Vector2& actual, const Ogre::Vector2& expected, float tolerance = 1e-4f)
{
    EXPECT_LT(actual.distance(expected), tolerance)
        << "actual (" << actual.x << ", " << actual.y << "), expected (" << expected.x << ", " << expected.y << ")";
}

/// Two turns are the same when they take every axis to the same place (q and -q are one turn).
inline void expectSameTurn(const Ogre::Quaternion& actual, const Ogre::Quaternion& expected, float tolerance = 1e-4f)
{
    float worst = 0.0f;
    for (const Ogre::Vector3& axis : {Ogre::Vector3::UNIT_X, Ogre::Vector3::UNIT_Y, Ogre::Vector3::UNIT_Z})
        worst = std::max(worst, (actual * axis).distance(expected * axis));
    EXPECT_LT(worst, tolerance) << "actual (" << actual.w << ", " << actual.x << ", " << actual.y << ", " << actual.z
                                << "), expected (" << expected.w << ", " << expected.x << ", " << expected.y << ", "
                                << expected.z << ")";
}

} // namespace ViewTest
