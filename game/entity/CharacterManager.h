#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>

namespace Game
{

class Character;
class CharacterTraits;
class Model;
class ModelPrototype;

/** Creates the figures of every person on the farm, updates them once a
    frame and destroys them. It loads each body's model file once, on first
    use, and stamps out one model per person from it. Owned by the farm; it
    owns its figures and the loaded files. Main thread only. */
class CharacterManager
{
public:
    CharacterManager();
    virtual ~CharacterManager();
    CharacterManager(const CharacterManager&) = delete;
    CharacterManager& operator=(const CharacterManager&) = delete;

    /** A new figure for the traits, which stay with the caller; it gets the
        visibility of the manager's figures. Missing model files, meshes or
        attachment files reach the caller as loader errors. */
    Character* createCharacter(const CharacterTraits* traits);
    /// A new model of the body model file name + ".model"; the caller owns it.
    Model* getModel(const std::string& name);
    /** Destroys a figure of this manager. A figure this manager did not
        create is refused (assertion) and left alone. */
    void destroyCharacter(Character* chr);
    void update(float dt);

    bool hasCharacter(const Character* chr) const;
    size_t getCharacterCount() const { return mCharacters.size(); }
    size_t getPrototypeCount() const { return mPrototypes.size(); }
    const ModelPrototype* getPrototype(const std::string& name) const;

private:
    std::map<std::string, std::unique_ptr<ModelPrototype>> mPrototypes; ///< loaded body model files by name
    std::list<std::unique_ptr<Character>> mCharacters;                  ///< in creation order
    bool mCharactersVisible = true;                                     ///< given to every new figure
};

} // namespace Game
