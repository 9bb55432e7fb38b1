#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

/** The farmhouse at every upgrade level: its layout file, the models of the
    house's and the kitchen's states (with the doors, the bell, the chimney's
    smoke point and the serving table), the building sites between the
    levels, and their meshes, bell skeleton and materials. */
namespace AssetGen
{

/// The farmhouse's model name: its files are "<name>.xml", "<name>_<state>.model", ...
extern const char* const kFarmhouseName;

/// Makes the file at the path from the input data files; false on failure.
typedef std::function<bool(const std::string& path, const std::vector<std::string>& inputs)> FarmhouseWriter;

/// Adds every farmhouse file to the generator's catalogue, by file name.
void addFarmhouseAssets(std::map<std::string, FarmhouseWriter>& assets);

} // namespace AssetGen
