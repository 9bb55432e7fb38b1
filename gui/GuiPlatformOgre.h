#pragma once

#include "gui/Element.h"
#include "gui/RlytBuilder.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Game
{
class Language;
}

namespace VelGui
{

class LayoutAnimation;
class OgAnimPicture;
class OgFontManager;
class OgLayer;

/** The engine side of the GUI platform: makes the layers and the kinds of
    element, builds layers from layout files and binds their key-frame
    animations, clones layers, owns the font manager and advances the whole
    GUI each frame. The play state makes one for the main camera's
    viewport and deletes it when play ends. Main thread only. */
class GuiPlatformOgre : public GuiPlatform
{
public:
    /// `dataPath` ends with "/"; the language may be null (keys show as they stand).
    GuiPlatformOgre(const std::string& dataPath, Game::Language* language, Ogre::SceneManager* sceneManager);
    ~GuiPlatformOgre() override;

    void setViewport(Ogre::Viewport* viewport) { mpViewport = viewport; }
    Ogre::Viewport* getViewport() const { return mpViewport; }
    void setSceneNode(Ogre::SceneNode* node) { mpSceneNode = node; }
    Ogre::SceneNode* getSceneNode() const { return mpSceneNode; }
    /// True: layouts ".ui" with ".uia" animations; false: ".rlyt" with ".rlan".
    void setUseUiFiles(bool use) { mUseUiFiles = use; }

    void update(float dt) override;
    Layer* createLayer() override;
    Element* createNull(Layer* layer) override;
    PictureElement* createAnimPicture(Layer* layer, const std::map<std::string, PictureState>& states) override;
    PictureElement* createPicture(Layer* layer) override;
    TextElement* createTextBox(Layer* layer) override;
    void destroyAnimPicture(PictureElement* element) override;

    /** The layouts read ahead (on another thread, while the window came
        up), by file: the next build of each builds from it instead of
        reading the file. */
    void adoptReadLayouts(std::map<std::string, LayoutDesc> layouts);
    /** The layout animations read ahead, by file: the next load of each
        takes it instead of reading the file. */
    void adoptReadAnimations(std::map<std::string, std::unique_ptr<LayoutAnimation>> animations);
    /// The file of a layout, as the platform on the data folder builds it.
    static std::string layoutFileOf(const std::string& dataPath, const std::string& name, bool useUiFiles);
    /// The file of a layout animation, as the platform on the data folder reads it.
    static std::string animationFileOf(const std::string& dataPath, const std::string& name, bool useUiFiles);

    OgLayer* loadLayer(const std::string& name, const std::string& animationName,
                       const std::vector<std::string>& atlases);
    OgLayer* buildLayout(const std::string& name, const std::vector<std::string>& atlases);
    void loadLayerAnimation(Layer* layer, const std::string& animationName);
    OgLayer* cloneLayer(OgLayer* source, const std::string& elementName);
    void loadFonts();

    OgFontManager& getFontManager() { return *mpFontManager; }
    const std::string& getDataPath() const { return mDataPath; }
    const std::vector<OgAnimPicture*>& getAnimPictures() const { return mAnimPictures; }

private:
    std::string layoutFile(const std::string& name) const;
    std::string animationFile(const std::string& name) const;

    std::string mDataPath;
    Game::Language* mpLanguage;
    Ogre::SceneManager* mpSceneManager;
    Ogre::Viewport* mpViewport = nullptr;
    Ogre::SceneNode* mpSceneNode = nullptr;
    std::vector<OgAnimPicture*> mAnimPictures; ///< in creation order; owned by their elements
    std::unique_ptr<OgFontManager> mpFontManager;
    std::vector<std::unique_ptr<LayoutAnimation>> mLayoutAnimations;
    bool mUseUiFiles = true;
    std::map<std::string, LayoutDesc> mReadLayouts; ///< read ahead, by file; each is built once
    std::map<std::string, std::unique_ptr<LayoutAnimation>>
        mReadAnimations; ///< read ahead, by file; each is taken once
};

} // namespace VelGui
