#include "game/present/AttachmentSet.h"
#include "game/present/Model.h"
#include "tests/game/present/PresentFixture.h"
#include "tests/support/SkinnedVertices.h"

#include <tinyxml.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

/// The animation and tool names the bundled activities file asks of a worker's figure.
struct ActivityNeeds
{
    std::set<std::string> animations;
    std::set<std::string> tools;
    /// The latest mark of each animation, in seconds, with its activity.
    std::map<std::string, std::pair<float, std::string>> lastMarks;
};

std::string ownText(const TiXmlElement* element)
{
    std::string text;
    for (const TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling())
    {
        if (child->ToText())
            text += child->ValueStr();
    }
    text.erase(0, text.find_first_not_of(" \n\t"));
    text.erase(text.find_last_not_of(" \n\t") + 1);
    return text;
}

/// The marks of the animation element: the latest is kept for its animation.
void readMarks(const TiXmlElement* anim, const std::string& activity, ActivityNeeds& needs)
{
    for (const TiXmlElement* mark = anim->FirstChildElement("mark"); mark; mark = mark->NextSiblingElement("mark"))
    {
        double time = 0.0;
        if (mark->QueryDoubleAttribute("time", &time) != TIXML_SUCCESS)
            continue;
        std::pair<float, std::string>& last = needs.lastMarks[ownText(anim)];
        if (static_cast<float>(time) > last.first)
            last = {static_cast<float>(time), activity};
    }
}

ActivityNeeds readActivities()
{
    ActivityNeeds needs;
    TiXmlDocument document(OrvalenTest::dataDir() + "/scripts/game/activities.xml");
    EXPECT_TRUE(document.LoadFile());
    for (const TiXmlElement* activity = document.RootElement()->FirstChildElement("activity"); activity;
         activity = activity->NextSiblingElement("activity"))
    {
        for (const TiXmlElement* child = activity->FirstChildElement(); child; child = child->NextSiblingElement())
        {
            if (child->ValueStr() == "inAnim" || child->ValueStr() == "outAnim")
            {
                needs.animations.insert(ownText(child));
                readMarks(child, activity->Attribute("name"), needs);
            }
            else if (child->ValueStr() == "tool")
                needs.tools.insert(ownText(child));
            else if (child->ValueStr() == "staticTool")
                needs.tools.insert(child->Attribute("name"));
            else if (child->ValueStr() == "progressAnims")
            {
                for (const TiXmlElement* anim = child->FirstChildElement("anim"); anim;
                     anim = anim->NextSiblingElement("anim"))
                {
                    needs.animations.insert(ownText(anim));
                    readMarks(anim, activity->Attribute("name"), needs);
                }
            }
        }
    }
    return needs;
}

/** The body's vertices with the rest position of each and where the
    skeleton's current pose moves it (every vertex follows one bone). */
std::vector<std::pair<Ogre::Vector3, Ogre::Vector3>> posedVertices(Ogre::Entity* body)
{
    Ogre::SkeletonInstance* skeleton = body->getSkeleton();
    skeleton->setAnimationState(*body->getAllAnimationStates());
    std::vector<Ogre::Affine3> bones(skeleton->getNumBones());
    skeleton->_getBoneMatrices(bones.data());
    std::vector<std::pair<Ogre::Vector3, Ogre::Vector3>> vertices;
    for (const OrvalenTest::SkinnedVertex& vertex : OrvalenTest::skinnedVertices(*body->getMesh(), bones))
    {
        EXPECT_TRUE(vertex.bound) << "a vertex at " << vertex.rest;
        if (vertex.bound)
            vertices.emplace_back(vertex.rest, vertex.posed);
    }
    return vertices;
}

class BundledFigures : public PresentScene
{
protected:
    /// Whether the generated file holds the text (a material or skeleton name it refers to).
    static bool fileNames(const std::string& file, const std::string& text)
    {
        std::ifstream stream(OrvalenTest::dataDir() + "/models/" + file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        return !bytes.empty() && bytes.find(text) != std::string::npos;
    }
};

TEST_F(BundledFigures, MeshesNameTheirMaterials)
{
    // The engine without a renderer does not read material scripts, so the
    // names are looked for in the files themselves.
    EXPECT_TRUE(fileNames("characters/character_man1.mesh", "character_man1"));
    EXPECT_TRUE(fileNames("characters/character_woman3.mesh", "character_woman3"));
    EXPECT_TRUE(fileNames("characters/character_mhead1.mesh", "character_mhead1"));
    EXPECT_TRUE(fileNames("characters/character_mhead1.mesh", "character_eyes"));
    EXPECT_TRUE(fileNames("characters/character_shadow1.mesh", "character_shadow"));
    EXPECT_TRUE(fileNames("tools/tool_hoe.mesh", "tools_wood"));
    EXPECT_TRUE(fileNames("tools/tool_hoe.mesh", "tools_metal"));
    EXPECT_TRUE(fileNames("characters/characters.material", "material character_man1\n"));
    EXPECT_TRUE(fileNames("characters/characters.material", "texture character_cloth.dds"));
    EXPECT_TRUE(fileNames("tools/tools.material", "material tools_metal\n"));
    // Hair carries the slot of its colour; a hat its wearer's prefix.
    EXPECT_TRUE(fileNames("characters/character_mhead2_hair1_hat5.mesh", "BaseWhite"));
    EXPECT_TRUE(fileNames("characters/character_mhead2_hair1_hat5.mesh", "character_mhat5"));
    EXPECT_FALSE(fileNames("characters/character_fhead3_hair4_hat0.mesh", "character_f"));
    EXPECT_TRUE(fileNames("characters/character_boyhead2_hair3.mesh", "BaseWhite"));
    EXPECT_TRUE(fileNames("characters/characters.material", "material character_fhair2_color4\n"));
    EXPECT_TRUE(fileNames("characters/characters.material", "material character_mlaborer3_clothes1\n"));
    EXPECT_TRUE(fileNames("characters/characters.material", "pass main\n"));
    EXPECT_TRUE(fileNames("characters/characters.program", "fragment_program Figure/MainTexturedFP glsl"));
}

TEST_F(BundledFigures, EveryBodyCarriesWhatTheFigureAndTheActivitiesNeed)
{
    const ActivityNeeds needs = readActivities();
    ASSERT_GT(needs.animations.size(), 50u);
    // Beyond the activities: idling, resting, the gestures of waiting workers and playing children.
    const char* const figureAnimations[] = {"idle1",    "idle2",    "idle3",      "idle4",    "idle5",
                                            "idle6",    "idle7",    "rest-start", "rest1",    "rest2",
                                            "rest-end", "emotion1", "emotion2",   "emotion3", "pose"};
    const char* const points[] = {"right_hand", "left_hand", "right_hand_baby", "left_hand_baby", "head", "shadow"};

    for (const char* body : {"man1", "man2", "man3", "woman1", "woman2", "woman3", "mlaborer0", "mlaborer1",
                             "mlaborer2", "mlaborer3", "boy1", "boy2", "boy3", "girl1", "girl2", "girl3"})
    {
        SCOPED_TRACE(body);
        Game::ModelPrototype prototype(mScene, std::string("character_") + body + ".model");
        std::unique_ptr<Game::Model> model(prototype.createModel());
        Ogre::Entity* entity = model->getEntities().at(0);
        ASSERT_TRUE(entity->hasSkeleton());
        EXPECT_TRUE(entity->getSkeleton()->hasBone("Biped Head"));
        for (const std::string& name : needs.animations)
            EXPECT_TRUE(entity->hasAnimationState(name)) << name;
        // A mark at or after the end of its animation is never passed: what it does would not happen.
        for (const auto& last : needs.lastMarks)
        {
            if (entity->hasAnimationState(last.first))
            {
                EXPECT_LT(last.second.first, entity->getAnimationState(last.first)->getLength())
                    << last.second.second << ": " << last.first;
            }
        }
        for (const char* name : figureAnimations)
            EXPECT_TRUE(entity->hasAnimationState(name)) << name;

        Game::AttachmentSet attachments(entity);
        attachments.load(std::string("character_") + body + ".attachments");
        for (const char* point : points)
        {
            Ogre::Entity* probe = mScene->createEntity("tool_hoe.mesh");
            EXPECT_TRUE(attachments.attach(point, probe, true, Ogre::Quaternion::IDENTITY)) << point;
        }
    }
}

TEST_F(BundledFigures, BodiesArePosedByTheBonesThatMoveAndTheBonesThatAreNamed)
{
    // A bone that no animation moves costs every figure every frame and
    // shows nothing: the bodies have none, but for the root, the head and
    // the hands, which the game and the attachment files name. Their rest
    // places are those of the whole body, at a child's size for children.
    const char* const named[] = {"Biped", "Biped Head", "Biped L Hand", "Biped R Hand"};
    struct Case
    {
        const char* body;
        float size;
    };
    const Case cases[] = {{"man1", 1.0f}, {"mlaborer2", 1.0f}, {"girl2", 0.65f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        Game::ModelPrototype prototype(mScene, std::string("character_") + c.body + ".model");
        std::unique_ptr<Game::Model> model(prototype.createModel());
        Ogre::Entity* entity = model->getEntities().at(0);
        Ogre::SkeletonInstance* skeleton = entity->getSkeleton();
        std::set<std::string> moved;
        for (unsigned short i = 0; i < skeleton->getNumAnimations(); ++i)
        {
            for (const auto& track : skeleton->getAnimation(i)->_getNodeTrackList())
                moved.insert(skeleton->getBone(track.first)->getName());
        }
        for (const Ogre::Bone* bone : skeleton->getBones())
        {
            const bool isNamed = std::find(std::begin(named), std::end(named), bone->getName()) != std::end(named);
            EXPECT_TRUE(isNamed || moved.count(bone->getName()) > 0) << bone->getName();
        }
        const std::pair<const char*, Ogre::Vector3> places[] = {{"Biped Head", Ogre::Vector3(0.0f, 1.56f, 0.0f)},
                                                                {"Biped L Hand", Ogre::Vector3(0.2f, 0.89f, 0.0f)},
                                                                {"Biped R Hand", Ogre::Vector3(-0.2f, 0.89f, 0.0f)}};
        for (const auto& place : places)
        {
            ASSERT_TRUE(skeleton->hasBone(place.first)) << place.first;
            Ogre::Bone* bone = skeleton->getBone(place.first);
            EXPECT_TRUE(bone->_getDerivedPosition().positionEquals(place.second * c.size, 1e-4f))
                << place.first << " at " << bone->_getDerivedPosition();
        }

        // Mid-stride every part of the legs swings with its thigh, and the
        // neck rides on the spine; nothing is left behind at its rest place.
        Ogre::AnimationState* walk = entity->getAnimationState("walk");
        walk->setEnabled(true);
        walk->setWeight(1.0f);
        walk->setTimePosition(walk->getLength() * 0.5f);
        for (const auto& vertex : posedVertices(entity))
        {
            const bool leg = vertex.first.y < 0.5f * c.size;
            const bool neck = vertex.first.y > 1.45f * c.size && std::abs(vertex.first.x) < 0.06f * c.size;
            if (leg || neck)
            {
                EXPECT_GT(vertex.first.distance(vertex.second), 0.01f) << vertex.first;
            }
        }
    }
}

TEST_F(BundledFigures, HeadsShadowAndToolsExist)
{
    for (const char* head : {"mhead1", "mhead2", "mhead3", "mhead4", "fhead1", "fhead2", "fhead3", "fhead4", "boyhead1",
                             "boyhead2", "boyhead3", "girlhead1", "girlhead2", "girlhead3"})
    {
        Ogre::Entity* entity = mScene->createEntity(std::string("character_") + head + ".mesh");
        EXPECT_TRUE(entity->hasAnimationState("happy")) << head;
        EXPECT_TRUE(entity->hasAnimationState("angry")) << head;
    }
    EXPECT_NO_THROW(mScene->createEntity("character_shadow1.mesh"));
    for (const std::string& tool : readActivities().tools)
        EXPECT_NO_THROW(mScene->createEntity("tool_" + tool + ".mesh")) << tool;
}

} // namespace
