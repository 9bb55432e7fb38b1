#include "gui/AtlasTexture.h"

#include "game/core/FolderArchive.h"
#include "qor/MappedFile.h"
#include "qor/QorException.h"

#include <OgreImage.h>
#include <OgreResourceGroupManager.h>
#include <OgreTexture.h>
#include <OgreTextureManager.h>

#include <cstring>
#include <map>
#include <memory>

namespace VelGui
{

namespace
{

const std::size_t kHeaderBytes = 128; ///< the magic and the header after it
const std::uint32_t kHeaderSize = 124;
const std::uint32_t kPixelFormatSize = 32;
const std::uint32_t kAlphaPixels = 0x1;
const std::uint32_t kFourCc = 0x4;
const std::uint32_t kRgb = 0x40;
/// Wider or higher than any texture the engine makes.
const std::uint32_t kLargestAtlasSide = 16384;

std::uint32_t word(const unsigned char* bytes, std::size_t offset)
{
    return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

/** Uploads the top level of the atlas file, mapped for the time it takes;
    a reload (a lost device) maps it again. */
class AtlasTextureLoader : public Ogre::ManualResourceLoader
{
public:
    explicit AtlasTextureLoader(const std::string& path) : mPath(path) {}

    void loadResource(Ogre::Resource* resource) override
    {
        const QOR::MappedFile file(mPath);
        PlainDds dds;
        if (!file.isOpen() || !readPlainDds(file.getBytes(), file.getSize(), dds))
            QOR_THROW("The atlas texture " + mPath + " can no longer be read" +
                      (file.isOpen() ? std::string() : " (" + file.problem() + ")"));
        Ogre::Image image;
        // The image only points at the mapped pixels, which the upload reads.
        image.loadDynamicImage(const_cast<unsigned char*>(file.getBytes() + dds.offset), dds.width, dds.height,
                               dds.redFirst ? Ogre::PF_A8B8G8R8 : Ogre::PF_A8R8G8B8);
        // Inside a loader the images are handed over as they are: loading
        // them the public way would start the texture's loading over.
        Ogre::ConstImagePtrList images;
        images.push_back(&image);
        static_cast<Ogre::Texture*>(resource)->_loadImages(images);
    }

private:
    std::string mPath;
};

/// The adopted atlases' loaders, by texture name: a texture holds its loader as long as it lives.
std::map<std::string, std::unique_ptr<AtlasTextureLoader>>& atlasLoaders()
{
    static std::map<std::string, std::unique_ptr<AtlasTextureLoader>> loaders;
    return loaders;
}

} // namespace

bool readPlainDds(const unsigned char* bytes, std::size_t size, PlainDds& dds)
{
    if (!bytes || size < kHeaderBytes || std::memcmp(bytes, "DDS ", 4) != 0 || word(bytes, 4) != kHeaderSize ||
        word(bytes, 76) != kPixelFormatSize)
        return false;
    const std::uint32_t formatFlags = word(bytes, 80);
    if ((formatFlags & kFourCc) != 0 || (formatFlags & kRgb) == 0 || (formatFlags & kAlphaPixels) == 0 ||
        word(bytes, 88) != 32 || word(bytes, 96) != 0x0000FF00u || word(bytes, 104) != 0xFF000000u)
        return false;
    // Red and blue in either byte: the texture takes the file's order. The
    // asset generator writes red first, the order the driver keeps a texture
    // in, so that the upload copies the pixels as they are instead of swapping
    // red and blue of each.
    const std::uint32_t redMask = word(bytes, 92);
    const std::uint32_t blueMask = word(bytes, 100);
    const bool redFirst = redMask == 0x000000FFu && blueMask == 0x00FF0000u;
    if (!redFirst && !(redMask == 0x00FF0000u && blueMask == 0x000000FFu))
        return false;
    // No cube map and no volume: the second caps word names neither.
    if (word(bytes, 112) != 0)
        return false;
    const std::uint32_t height = word(bytes, 12);
    const std::uint32_t width = word(bytes, 16);
    if (width == 0 || height == 0 || width > kLargestAtlasSide || height > kLargestAtlasSide)
        return false;
    const std::size_t topBytes = static_cast<std::size_t>(width) * height * 4;
    if (size - kHeaderBytes < topBytes)
        return false;
    dds.width = width;
    dds.height = height;
    dds.offset = kHeaderBytes;
    dds.redFirst = redFirst;
    return true;
}

bool adoptAtlasTexture(const std::string& textureName)
{
    Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr();
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (!textures || !groups.resourceExistsInAnyGroup(textureName))
        return false;
    // Asked in the file's group: a texture of a group in the global pool is
    // found by its name alone, which the engine's guess of a group misses.
    const std::string group = groups.findGroupContainingResource(textureName);
    const std::string path = FolderArchive::findFileOnDisk(group, textureName);
    if (textures->resourceExists(textureName, group) || path.empty())
        return false;
    {
        const QOR::MappedFile file(path);
        PlainDds dds;
        if (!file.isOpen() || !readPlainDds(file.getBytes(), file.getSize(), dds))
            return false;
    }
    // Kept before the texture holds it; one kept under the name before lost its texture with an engine gone.
    std::unique_ptr<AtlasTextureLoader>& kept = atlasLoaders()[textureName];
    kept.reset(new AtlasTextureLoader(path));
    Ogre::TexturePtr texture = textures->create(textureName, group, true, kept.get());
    texture->setTextureType(Ogre::TEX_TYPE_2D);
    texture->setNumMipmaps(0);
    return true;
}

} // namespace VelGui
