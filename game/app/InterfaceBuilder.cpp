#include "game/app/InterfaceBuilder.h"

#include "game/tool/ManagerTool.h"
#include "game/tool/View.h"
#include "game/ui/Interface.h"
#include "gui/Cursor.h"
#include "gui/GuiPlatformOgre.h"
#include "qor/QorAssert.h"

#include <OgreViewport.h>

namespace Game
{

const char* const InterfaceBuilder::kCursorFile = "ui/cursors/cursor_hand.xml";

InterfaceBuilder::InterfaceBuilder(VelGui::GuiPlatformOgre* gui, Ogre::SceneManager* sceneManager, Input* input,
                                   int scrollingPercent)
    : mpGui(gui)
    , mpSceneManager(sceneManager)
    , mpInput(input)
    , mScrollingPercent(scrollingPercent)
{
    QOR_ASSERT(gui != NULL);
}

std::unique_ptr<Interface> InterfaceBuilder::build()
{
    std::unique_ptr<View> view(new View(mpSceneManager));
    mpView = view.get();
    std::unique_ptr<Interface> ui(new Interface(mpGui, std::move(view), mpInput));
    // The cursor is measured against its layer, as large as the viewport.
    VelGui::Layer* layer = mpGui->newLayer();
    layer->setName("cursor");
    Ogre::Vector2 size(1.0f, 1.0f);
    if (const Ogre::Viewport* viewport = mpGui->getViewport())
        size = Ogre::Vector2(static_cast<float>(viewport->getActualWidth()),
                             static_cast<float>(viewport->getActualHeight()));
    layer->setSize(size);
    std::unique_ptr<VelGui::OgCursor> cursor(new VelGui::OgCursor(size));
    cursor->load(mpGui->getDataPath() + kCursorFile, layer);
    cursor->playState("pointing");
    ui->setCursor(std::move(cursor));
    mpInterface = ui.get();
    return ui;
}

void InterfaceBuilder::createTools()
{
    QOR_ASSERT(mpInterface);
    // The plan, flower, prop, animal mover and debug tools join here as they come.
    mpInterface->registerTool(std::unique_ptr<ToolMode>(new ManagerTool(mpView, mScrollingPercent)));
}

} // namespace Game
