#pragma once

#include <string>

namespace OrvalenTest
{

/** A fresh folder of the engine's default resource group ("General") for
    the files a test writes; removed from the group when the object goes.
    Needs the engine (headlessOgre). */
class ResourceFolder
{
public:
    explicit ResourceFolder(const std::string& tag);
    ~ResourceFolder();
    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;

    /// Writes the file and makes the group see it.
    void write(const std::string& name, const std::string& text);
    const std::string& path() const { return mPath; }

private:
    void refresh();

    std::string mPath;
};

/** Adds the generated model folders of the build's data folder (people,
    tools, buildings' parts, the bundled farm, the work icons, the animals) to the default
    resource group, once per test process. */
void useGeneratedModels();

} // namespace OrvalenTest
