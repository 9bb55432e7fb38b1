#pragma once

#include "game/tool/ViewMode.h"

#include <OgreVector.h>

namespace Game
{

/** The debug tool's free camera: flies at a set speed in one of six
    directions and turns at a set speed about one of two axes until told
    to stop, and follows the keys W, A, S, D, the held mouse buttons and
    the wheel as the debug tool gathers them from the input service's
    events between frames. Directions and speeds last across activations.
    Main thread only. */
class DebugViewMode : public ViewMode
{
public:
    enum MoveDirection
    {
        MOVE_NONE = 0,
        MOVE_RIGHT = 1,
        MOVE_LEFT = 2,
        MOVE_UP = 3,
        MOVE_DOWN = 4,
        MOVE_FORWARD = 5,
        MOVE_BACKWARD = 6,
    };
    enum TurnDirection
    {
        TURN_NONE = 0,
        PITCH_UP = 1,
        PITCH_DOWN = 2,
        YAW_LEFT = 3,
        YAW_RIGHT = 4,
    };

    /// What the player does with the keyboard and the mouse for the free flight.
    struct Flight
    {
        bool keyW = false, keyA = false, keyS = false, keyD = false;
        bool leftButton = false, rightButton = false;
        float relativeX = 0.0f; ///< mouse motion since the last frame
        float relativeY = 0.0f;
        float wheel = 0.0f;
    };

    explicit DebugViewMode(View* view);

    void onActivate(ViewMode* previous, bool forced) override;
    /// Jumps to the next mode's preferred pose at once and finishes.
    void onDeactivate(ViewMode* next, bool forced) override;
    void update(float dt) override;

    /// Units per second; writes the new speed to the log as a raw line.
    void setMoveSpeed(float speed);
    float getMoveSpeed() const { return mMoveSpeed; }
    /// Radians per second; writes the new speed to the log as a raw line.
    void setTurnSpeed(float speed);
    float getTurnSpeed() const { return mTurnSpeed; }
    void setMoveDirection(int direction) { mMoveDirection = direction; }
    int getMoveDirection() const { return mMoveDirection; }
    void setTurnDirection(int direction) { mTurnDirection = direction; }
    int getTurnDirection() const { return mTurnDirection; }
    /// The free flight's input; its mouse motion is used up by the next update.
    Flight& getFlight() { return mFlight; }

private:
    void move(float step);
    void turn(float angle);
    void fly(float dt);

    int mMoveDirection = MOVE_NONE;
    float mMoveSpeed = 1.0f;
    int mTurnDirection = TURN_NONE;
    float mTurnSpeed = 0.25f;
    Flight mFlight;
};

} // namespace Game
