/*
 * Gives windows strict lookups of their layout elements and a link to the gameplay hub. The typed
 * lookups build on findWindowElement(), and failures end in refuseElement(), so callers get a
 * usable pointer or an exception. The hub may be absent: announcements and registrations then do
 * nothing.
 */
#include "game/ui/InfoWindows.h"

#include "game/core/GameplayHub.h"
#include "gui/Element.h"
#include "gui/Widget.h"
#include "qor/QorException.h"

namespace Game
{

namespace
{
// Being noreturn, it lets the lookups call it and go on as if the pointer were set. A missing root
// or layer is written as "?", so the message can be built even then.
[[noreturn]] void refuseElement(const VelGui::Widget& window, const std::string& name, const std::string& what)
{
    const VelGui::Element* root = window.getRootElement();
    const VelGui::Layer* layer = root ? root->getLayer() : nullptr;
    QOR_THROW("Layout " + (layer ? layer->getFile() : std::string("?")) + ": the window " +
              (root ? root->getName() : std::string("?")) + " has " + what + " \"" + name + "\"");
}
}

VelGui::Element* findWindowElement(const VelGui::Widget& window, const std::string& name)
{
    VelGui::Element* root = window.getRootElement();
    VelGui::Element* element = root ? root->findChild(name, true, false) : nullptr;
    if (!element)
        refuseElement(window, name, "no element");
    return element;
}

VelGui::TextElement* findWindowText(const VelGui::Widget& window, const std::string& name)
{
    // A missing element has already thrown inside the call, so a null here means an element of
    // another kind.
    VelGui::TextElement* text = dynamic_cast<VelGui::TextElement*>(findWindowElement(window, name));
    if (!text)
        refuseElement(window, name, "no text box");
    return text;
}

VelGui::PictureElement* findWindowPicture(const VelGui::Widget& window, const std::string& name)
{
    VelGui::PictureElement* picture = dynamic_cast<VelGui::PictureElement*>(findWindowElement(window, name));
    if (!picture)
        refuseElement(window, name, "no picture");
    return picture;
}

void announceWindowOpened(const std::string& name)
{
    if (GameplayHub* hub = GameplayHub::singlePtr())
        hub->fireWindowOpened(name);
}

void FrameRegistration::on()
{
    // Without a hub mOn stays false, so a later on() can still register.
    if (mOn || !GameplayHub::singlePtr())
        return;
    GameplayHub::single().addAnimable(mpAnimable);
    mOn = true;
}

void FrameRegistration::off()
{
    if (!mOn)
        return;
    // The hub may be gone before the window; the flag is cleared either way, so a repeated off(),
    // as from the destructor, does nothing.
    if (GameplayHub* hub = GameplayHub::singlePtr())
        hub->removeAnimable(mpAnimable);
    mOn = false;
}

} // namespace Game
