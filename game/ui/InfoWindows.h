#pragma once

#include "game/core/Animable.h"

#include <string>

namespace VelGui
{
class Element;
class PictureElement;
class TextElement;
class Widget;
}

namespace Game
{

/** The element of the name under the window's root. A missing one throws
    QOR::Exception naming the layout, the window and the element: the
    layouts are data, and a window must not open on half of them. */
VelGui::Element* findWindowElement(const VelGui::Widget& window, const std::string& name);
/// The same for a text box; an element of another kind throws too.
VelGui::TextElement* findWindowText(const VelGui::Widget& window, const std::string& name);
/// The same for a picture; an element of another kind throws too.
VelGui::PictureElement* findWindowPicture(const VelGui::Widget& window, const std::string& name);

/// Tells the gameplay hub's listeners (the tutorial) that the window of the name opened.
void announceWindowOpened(const std::string& name);

/** A window's place on the gameplay hub's per-frame list while it is open:
    on() adds it once, off() takes it away, and the destructor too, so no
    frame reaches a window that is gone. Main thread only. */
class FrameRegistration
{
public:
    explicit FrameRegistration(Animable* animable) : mpAnimable(animable) {}
    ~FrameRegistration() { off(); }
    FrameRegistration(const FrameRegistration&) = delete;
    FrameRegistration& operator=(const FrameRegistration&) = delete;

    void on();
    void off();
    bool isOn() const { return mOn; }

private:
    Animable* mpAnimable; ///< the window; not owned
    bool mOn = false;
};

} // namespace Game
