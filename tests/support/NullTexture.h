#pragma once

#include <OgreResourceGroupManager.h>
#include <OgreTexture.h>
#include <OgreTextureManager.h>

namespace WorkTest
{

/** Textures without images for the engine without a renderer, so that
    material scripts with texture units can be read and their frames
    counted and chosen; nothing is ever loaded. */
class NullTexture : public Ogre::Texture
{
public:
    NullTexture(Ogre::ResourceManager* creator, const Ogre::String& name, Ogre::ResourceHandle handle,
                const Ogre::String& group)
        : Ogre::Texture(creator, name, handle, group)
    {
    }

protected:
    void prepareImpl() override {}
    void loadImpl() override {}
    void createInternalResourcesImpl() override {}
    void freeInternalResourcesImpl() override {}
};

class NullTextureManager : public Ogre::TextureManager
{
public:
    NullTextureManager() { Ogre::ResourceGroupManager::getSingleton()._registerResourceManager(mResourceType, this); }

    Ogre::PixelFormat getNativeFormat(Ogre::TextureType, Ogre::PixelFormat format, int) override { return format; }

protected:
    Ogre::Resource* createImpl(const Ogre::String& name, Ogre::ResourceHandle handle, const Ogre::String& group, bool,
                               Ogre::ManualResourceLoader*, const Ogre::NameValuePairList*) override
    {
        return new NullTexture(this, name, handle, group);
    }
};

/// Made once per test process, after the headless engine; lives as long as the process.
inline void useNullTextures()
{
    static NullTextureManager* sTextures = nullptr;
    if (!sTextures && !Ogre::TextureManager::getSingletonPtr())
        sTextures = new NullTextureManager();
}

} // namespace WorkTest
