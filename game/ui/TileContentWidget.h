#pragma once

#include "game/ui/CatalogDialogs.h"
#include "gui/Widget.h"

#include <memory>
#include <string>

namespace VelGui
{
class PictureElement;
}

namespace Game
{
class Button;
class Interface;

/** The "tile_content" window of a planned content: its kind and name, a
    crop's facts and how it is coming on, the soil's fitness, and the clear
    button or why the content cannot be cleared; clearing content asks
    first. Made by the interface builder for the interface (outlives us),
    owned by the widget manager. Main thread only. */
class TileContentWidget : public VelGui::Widget, public DestructionPerformer
{
public:
    enum ControlTag
    {
        TB_Close = 0,
        TB_Clear = 1,
    };

    explicit TileContentWidget(Interface& ui);
    ~TileContentWidget() override;

    std::string getName() const override { return "tile_content"; }
    void onCreate() override;
    void onOpen() override;
    void onControlClicked(VelGui::Control* control) override;

    /// Clears the content, tells the catalog's listeners it closed and cleared, and closes.
    void perform() override;

private:
    Interface& mUi;
    std::shared_ptr<DestroyDialogImpl> mpDestroyDialog; ///< shared with the dialog that asks
    Button* mpClear = nullptr;
    VelGui::Element* mpType = nullptr;    ///< "con_tcinfo_txt"
    VelGui::Element* mpName = nullptr;    ///< "con_tcinfo_txt1"
    VelGui::Element* mpInfo = nullptr;    ///< "con_tcinfo_txt2"
    VelGui::Element* mpFitness = nullptr; ///< "con_tcinfo_txt7"
    VelGui::Element* mpWeather = nullptr; ///< "con_tcinfo_txt8"
    VelGui::Element* mpWork = nullptr;    ///< "con_tcinfo_txt9"
    VelGui::Element* mpRange = nullptr;   ///< "con_tcinfo_txt12"
    VelGui::Element* mpReason = nullptr;  ///< "con_tcinfo_clrt2"
    VelGui::Element* mpCrops = nullptr;   ///< "con_tcinfo_crops"
    VelGui::Element* mpQ1 = nullptr;
    VelGui::Element* mpQ2 = nullptr;
    VelGui::Element* mpQ3 = nullptr;
    VelGui::Element* mpIconBack = nullptr;    ///< "con_tcinfo_bg2"
    VelGui::Element* mpGrowthBar = nullptr;   ///< "con_tcinfo_q3pro"
    VelGui::Element* mpGrowthText = nullptr;  ///< "con_tcinfo_q3val"
    VelGui::PictureElement* mpIcon = nullptr; ///< "con_tcinfo_img"
    std::vector<VelGui::PictureElement*> mQ1Pictures;
    std::vector<VelGui::PictureElement*> mQ2Pictures;
};

} // namespace Game
