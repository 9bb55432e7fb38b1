#pragma once

// The player's hands in a test: the pointer aimed at a point of the world
// as the camera shows it, at a pixel or at a GUI element, the buttons and
// keys pressed and let go, all through the game's input service as the
// devices would deliver them. Played tests, the tools' and the interface's
// fixtures share it.

#include "game/core/Input.h"
#include "gui/Element.h"
#include "gui/OgPane.h"

#include <OgreCamera.h>
#include <OgreVector.h>
#include <OgreViewport.h>
#include <ois/OISKeyboard.h>
#include <ois/OISMouse.h>

#include <cmath>

namespace OrvalenTest
{

/** The mouse and the keyboard of a test over the input service; with a
    viewport, the pointer can be aimed at the world its camera shows and at
    the GUI drawn over it. Holds no state of its own: make one where it is
    needed. */
class PlayerInput
{
public:
    explicit PlayerInput(Game::Input& input, const Ogre::Viewport* viewport = nullptr)
        : mInput(input), mpViewport(viewport)
    {
    }

    Game::Input& input() const { return mInput; }
    int width() const { return mpViewport ? static_cast<int>(mpViewport->getActualWidth()) : 0; }
    int height() const { return mpViewport ? static_cast<int>(mpViewport->getActualHeight()) : 0; }

    /// The pixel of the viewport where the camera shows the point of the world.
    Ogre::Vector2 pixel(const Ogre::Vector3& world) const
    {
        const Ogre::Camera* camera = mpViewport->getCamera();
        const Ogre::Vector3 clip = camera->getProjectionMatrix() * (camera->getViewMatrix() * world);
        return Ogre::Vector2((clip.x + 1.0f) * 0.5f * static_cast<float>(width() - 1),
                             (1.0f - clip.y) * 0.5f * static_cast<float>(height() - 1));
    }
    /// The mouse as the device reports it with the pointer on the pixel.
    OIS::MouseState state(const Ogre::Vector2& at) const
    {
        OIS::MouseState mouse;
        mouse.width = width();
        mouse.height = height();
        mouse.X.abs = static_cast<int>(std::lround(at.x));
        mouse.Y.abs = static_cast<int>(std::lround(at.y));
        return mouse;
    }
    /** The pixel at the middle of where the element takes the pointer, found
        over a grid of the screen as a control finds the pointer over it;
        (-1, -1) when it is nowhere to be clicked. */
    Ogre::Vector2 clickablePixel(const VelGui::Element& element) const
    {
        const int kGrid = 200;
        Ogre::Vector2 sum = Ogre::Vector2::ZERO;
        int hits = 0;
        for (int i = 0; i <= kGrid; ++i)
            for (int j = 0; j <= kGrid; ++j)
            {
                const float u = static_cast<float>(i) / kGrid;
                const float v = static_cast<float>(j) / kGrid;
                float x = u;
                float y = v;
                element.getLayer()->screenToLayer(x, y);
                if (element.isVisible() && element.containsPoint(x, y))
                {
                    sum += Ogre::Vector2(u, v);
                    ++hits;
                }
            }
        if (hits == 0)
            return Ogre::Vector2(-1.0f, -1.0f);
        const Ogre::Vector2 at = sum / static_cast<float>(hits);
        return Ogre::Vector2(at.x * static_cast<float>(width() - 1), at.y * static_cast<float>(height() - 1));
    }

    void aimAtPixel(const Ogre::Vector2& at) const { mInput.mouseMoved(OIS::MouseEvent(nullptr, state(at))); }
    /// The pointer on the point of the world as the camera shows it now.
    void aim(const Ogre::Vector3& world) const { aimAtPixel(pixel(world)); }
    /// The pointer on the middle of the GUI element as its layer places it now.
    void aim(const VelGui::Element& element) const
    {
        const Ogre::Vector2& size = element.getLayer()->getSize();
        const Ogre::Vector2& at = element.getPane()->getWorldPosition();
        aimAtPixel(Ogre::Vector2((at.x / size.x + 0.5f) * static_cast<float>(width() - 1),
                                 (0.5f - at.y / size.y) * static_cast<float>(height() - 1)));
    }
    /// The pointer where the element takes it (clickablePixel); false when it is nowhere to be clicked.
    bool aimWhereClickable(const VelGui::Element& element) const
    {
        const Ogre::Vector2 at = clickablePixel(element);
        if (at.x < 0.0f)
            return false;
        aimAtPixel(at);
        return true;
    }

    void button(OIS::MouseButtonID id, bool down) const
    {
        const OIS::MouseState mouse;
        if (down)
            mInput.mousePressed(OIS::MouseEvent(nullptr, mouse), id);
        else
            mInput.mouseReleased(OIS::MouseEvent(nullptr, mouse), id);
    }
    /// The button pressed and let go where the pointer stands.
    void click(OIS::MouseButtonID id = OIS::MB_Left) const
    {
        button(id, true);
        button(id, false);
    }
    void key(OIS::KeyCode code, bool down) const
    {
        if (down)
            mInput.keyPressed(OIS::KeyEvent(nullptr, code, 0));
        else
            mInput.keyReleased(OIS::KeyEvent(nullptr, code, 0));
    }
    /// The key pressed and let go.
    void key(OIS::KeyCode code) const
    {
        key(code, true);
        key(code, false);
    }

private:
    Game::Input& mInput;
    const Ogre::Viewport* mpViewport; ///< null: the pointer is not aimed
};

} // namespace OrvalenTest
