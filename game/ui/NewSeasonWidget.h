#pragma once

#include "gui/Widget.h"

#include <string>

namespace Game
{

/** The "newseason" banner that opens each season: the season's picture
    and name, shown without a view-model and not modal; once it has come in
    ("a_show") it plays "a_seasonchange" and then hides by itself. Owned by
    the widget manager. Main thread only. */
class NewSeasonWidget : public VelGui::Widget
{
public:
    /// Plays once the banner has come in; when it ends, the banner goes.
    static const char* const kSeasonChangeAnimation;

    std::string getName() const override { return "newseason"; }
    void onCreate() override;
    void onAnimationEvent(VelGui::Element* element, const std::string& name) override;

    /// The season's name under the picture.
    void setText(const std::string& text);
    /// The spring picture for spring, else the summer one.
    void setSeason(bool spring);
    /** Gone at once, its listeners told, when it shows: a modal window that
        opens under it (the year's end, a goal reached) is not drawn over. */
    void putAway();

private:
    VelGui::Element* mpText = nullptr;          ///< "newseason_txt1"
    VelGui::PictureElement* mpSpring = nullptr; ///< "newseason_spring"
    VelGui::PictureElement* mpSummer = nullptr; ///< "newseason_summer"
};

} // namespace Game
