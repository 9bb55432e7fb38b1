#pragma once

// The game's own interface layouts built headless into a GUI platform, so
// that the HUD and its windows are tested on the elements they ship with.

#include "gui/GuiPlatformOgre.h"
#include "gui/OgLayer.h"
#include "gui/RlytBuilder.h"
#include "gui/Widget.h"
#include "qor/QorFile.h"
#include "tests/support/OgreTestEnv.h"

#include <Ogre.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace UiTest
{

/** A GUI platform without a viewport on the scene, with one layer of a
    bundled layout (below the data folder, without ".ui") on its atlases. */
class BundledLayer
{
public:
    /// The in-game interface's main layout on its atlas and the portraits'.
    static std::unique_ptr<BundledLayer> mainInterface(Ogre::SceneManager* scene, const Game::Language* language)
    {
        return std::unique_ptr<BundledLayer>(new BundledLayer(scene, language, "ui/interface/interface_main",
                                                              {"interface_main.dds", "interface_portraits"}));
    }

    BundledLayer(Ogre::SceneManager* scene, const Game::Language* language, const std::string& layout,
                 const std::vector<std::string>& atlases)
    {
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        const std::string atlasFolder = OrvalenTest::dataDir() + "/ui/interface";
        if (!groups.resourceLocationExists(atlasFolder, Ogre::RGN_DEFAULT))
        {
            groups.addResourceLocation(atlasFolder, "FileSystem", Ogre::RGN_DEFAULT);
            mAtlasFolder = atlasFolder;
        }
        gui.reset(new VelGui::GuiPlatformOgre(OrvalenTest::dataDir() + "/", nullptr, scene));
        gui->setSceneNode(scene->getRootSceneNode()->createChildSceneNode());
        layer = static_cast<VelGui::OgLayer*>(gui->newLayer());
        layer->setAtlases(atlases);
        const std::string path = OrvalenTest::dataDir() + "/" + layout + ".ui";
        std::string text;
        std::string problem;
        if (!QOR::readWholeFile(path, text, problem))
            throw std::runtime_error(problem);
        VelGui::LayoutDesc desc = VelGui::parseLayout(text, path);
        // Fonts need a window: the text boxes are built bare, their texts set as the widgets set them.
        for (VelGui::PaneDesc& pane : desc.panes)
            if (pane.kind == "TextBox")
                pane.hasKind = false;
        VelGui::RlytBuilder builder(gui.get(), language);
        builder.setLayer(layer);
        layer->setFile(path);
        builder.build(desc, path);
    }

    ~BundledLayer()
    {
        gui.reset();
        if (!mAtlasFolder.empty())
            Ogre::ResourceGroupManager::getSingleton().removeResourceLocation(mAtlasFolder, Ogre::RGN_DEFAULT);
    }
    BundledLayer(const BundledLayer&) = delete;
    BundledLayer& operator=(const BundledLayer&) = delete;

    /// Binds the widget (the widget manager owns it) to the element of the name, as the interface builder does.
    template <class W>
    W* bind(W* widget, const std::string& root)
    {
        widget->setRootElement(layer->getRoot()->findChild(root, true, false));
        gui->getWidgetManager().addWidget(widget);
        return widget;
    }

    VelGui::Element* element(const std::string& name) const { return layer->getRoot()->findChild(name, true, false); }
    /// The element's running animation, or "" when none runs.
    std::string playing(const std::string& name) const
    {
        const VelGui::ElementAnimation* animation = element(name)->getCurrentAnimation();
        return animation ? animation->name : "";
    }
    /// Frames of the layer's animations.
    void frames(int count, float dt)
    {
        for (int i = 0; i < count; ++i)
            layer->update(dt);
    }

    std::unique_ptr<VelGui::GuiPlatformOgre> gui;
    VelGui::OgLayer* layer = nullptr; ///< owned by the platform

private:
    std::string mAtlasFolder; ///< the atlases' folder when we made the engine see it, else empty
};

} // namespace UiTest
