/*
 * Takes a farmhouse of two parts, a house and a kitchen, through its levels, where a level is an
 * index into the layout's rows and a row names one state of either part. loadLayout reads the rows
 * and must run before a level is set or a save restored. upgrade() opens a workplace at the
 * building site, with one activity per work spot. When the job ends, onJobFinished lets the
 * waiting parts load their next state. Those loads call back into onPartLoaded, which raises the
 * level once both parts show the next row and then makes the site for the upgrade after it. For a
 * saved farm, serialize restores the workplace and the upgrading flags, which checkSavedLevel,
 * setLevel and resumeUpgrade then rely on.
 */
#include "game/building/Building.h"

#include "game/building/FarmServices.h"
#include "game/building/FarmhouseLayout.h"
#include "game/building/HouseScenario.h"
#include "game/building/Kitchen.h"
#include "game/core/CheckedTextIArchive.h"
#include "game/core/GameplayHub.h"
#include "game/core/SavedCollection.h"
#include "game/design/ActivityTypes.h"
#include "game/design/GameDesignData.h"
#include "game/entity/Door.h"
#include "game/present/Model.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/PickableRegistry.h"
#include "game/work/WorkManager.h"
#include "game/work/Workplace.h"
#include "platform/SceneDescription.h"
#include "platform/SceneXml.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <OgreAnimation.h>
#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreMatrix4.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreRay.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSkeleton.h>
#include <OgreSubEntity.h>

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/nvp.hpp>

#include <tinyxml.h>

#include <cmath>

namespace Game
{

namespace
{

// Shared by checkBell, which refuses a kitchen model without this animation, and BuildingBell,
// which plays it.
const char* const kBellAnimation = "bell";
const char* const kBellNode = "bell";
// Models may carry one such node; its world bounding box is what a picking ray is tested against.
const char* const kPickNode = "pick";
const char* const kShadowMaterial = "SimpleShadow";
/// The instance name of the building site's model; its work spot nodes begin with it.
const char* const kUpgradeInstance = "building_upgrade";
// The activity type that fillBuildJob looks up in the design data for the work spots.
const char* const kBuildActivity = "house_build";

// These numbers are also the keys of mpParts and end the names of the saved upgrading flags.
const int kHousePart = 0;
const int kKitchenPart = 1;

/// An old main model shrinks a little behind the new one while it fades out.
const float kOldModelScale = 0.95f;
// Longer than kNewModelFadeSeconds: the old model takes five seconds to go, the new one takes one
// to come.
const float kOldModelFadeSeconds = 5.0f;
const std::uint8_t kOldModelGroup = 60;
const float kNewModelFadeSeconds = 1.0f;
const std::uint8_t kNewModelGroup = 80;
const float kWorkSpotFadeSeconds = 0.5f;
const std::uint8_t kWorkSpotGroup = 60;

/// The site's entrance joins the paths and roads this near it.
const float kEntryLinkDistance = 5.0f;
// A bit mask: reachesPaths tests it against a node's kind and addUpgradeEntry passes it on for
// linking, so the check at loading and the later linking agree.
const int kEntryLinkKinds = NNK_PATH | NNK_ROAD;
/// The kitchen's job icon stands this far above the ground.
const float kKitchenIconLift = 0.1f;

/// Whether a node of the kinds the upgrade entry links to lies near enough to link.
bool reachesPaths(const NavGraph& graph, const Ogre::Vector2& at)
{
    // The distance must be below the limit: with 5.0, a node at 4.9 counts and one at exactly 5.0
    // does not.
    for (const NavNode* node : graph.getNodes())
    {
        if ((node->getKind() & kEntryLinkKinds) != 0 && node->getPosition().distance(at) < kEntryLinkDistance)
            return true;
    }
    return false;
}

// Depth-first search for the first node of the name, a node before its children. The result points
// into the given description, so it is valid only as long as that lives unchanged; null when there
// is no such node.
const SceneFiles::NodeDescription* findNodeDescription(const std::vector<SceneFiles::NodeDescription>& nodes,
                                                       const std::string& name)
{
    for (const SceneFiles::NodeDescription& node : nodes)
    {
        if (node.name == name)
            return &node;
        if (const SceneFiles::NodeDescription* found = findNodeDescription(node.children, name))
            return found;
    }
    return nullptr;
}

/** A kitchen state's main model must carry the bell that rings for a meal:
    a "bell" node whose first object is an entity with a "bell" animation. */
void checkBell(const std::string& modelFile, const std::string& layoutFile)
{
    // Both file names go into every message, since the fault may lie in the model or in the layout
    // that names it.
    const std::string where = layoutFile + " (" + modelFile + ")";
    // Reads the model file as a description, so the check needs no instance of the model in a
    // scene.
    SceneFiles::SceneDescription scene;
    scene.read(modelFile, Ogre::RGN_DEFAULT);
    const SceneFiles::NodeDescription* bell = findNodeDescription(scene.nodes, kBellNode);
    if (!bell || bell->entities.empty())
        QOR_THROW("Farmhouse kitchen state without its bell: " + where);
    bool rings = false;
    // An engine error is turned into one that names the layout and the model, so that a missing
    // mesh can be traced to the state using it.
    try
    {
        Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().load(bell->entities.front().meshFile, Ogre::RGN_DEFAULT);
        // A mesh without a skeleton gives a null pointer here, so the tests below must keep their
        // order. The length must be above zero because BuildingBell::ring divides by it.
        const Ogre::SkeletonPtr& skeleton = mesh->getSkeleton();
        rings = skeleton && skeleton->hasAnimation(kBellAnimation) &&
                skeleton->getAnimation(kBellAnimation)->getLength() > 0.0f;
    }
    catch (const Ogre::Exception& error)
    {
        QOR_THROW("Farmhouse kitchen state whose bell can't be loaded: " + where + ": " + error.getDescription());
    }
    if (!rings)
        QOR_THROW("Farmhouse kitchen state whose bell does not swing (no \"bell\" animation): " + where);
}

/// Moves the model's root node from where its instance put it to below the parent.
void moveUnder(Model* model, Ogre::SceneNode* parent)
{
    // The engine does not accept a child that still has a parent, so the root is taken from its
    // old parent first.
    Ogre::SceneNode* root = model->getRootNode();
    if (root->getParent())
        root->getParent()->removeChild(root);
    parent->addChild(root);
}

/// A new instance of the model file in the scene; the caller owns it.
Model* loadModel(const std::string& fileName, Ogre::SceneManager* scene, const std::string& name = "")
{
    // The unique_ptr frees the model when loading or instancing throws; ownership passes to the
    // caller only after both have worked.
    std::unique_ptr<Model> model(new Model(name));
    model->load(fileName);
    model->createInstance(scene);
    return model.release();
}

} // namespace

// ---------------------------------------------------------------------------
// The bell

BuildingBell::BuildingBell(Ogre::Entity* bellEntity) : mpBellEntity(bellEntity), mpAnimationState(nullptr)
{
    QOR_ASSERT(mpBellEntity);
    // Asked first because getAnimationState throws for an unknown name; a missing animation is
    // left to the assertion below.
    if (mpBellEntity->hasAnimationState(kBellAnimation))
        mpAnimationState = mpBellEntity->getAnimationState(kBellAnimation);
    QOR_ASSERT(mpAnimationState);
    QOR_ASSERT(mpAnimationState->getLength() > 0);
    // A ring may last several swings, so the time must wrap at the end of the animation instead of
    // stopping there.
    mpAnimationState->setLoop(true);
}

// Rounds the wish to whole swings. With a swing of 2 seconds, 5 seconds give round(2.5) = 3
// swings, so 6 seconds; 0.9 seconds give round(0.45) = 0, and no ring starts.
void BuildingBell::ring(float seconds)
{
    const float length = mpAnimationState->getLength();
    mTimeLeft = length * std::round(seconds / length);
    if (mTimeLeft <= 0.0f)
    {
        mTimeLeft = 0.0f;
        return;
    }
    mpAnimationState->setEnabled(true);
    mpAnimationState->setWeight(1.0f);
    // Ringing again during a ring starts the swing from the beginning, and the new time replaces
    // what was left of the old.
    mpAnimationState->setTimePosition(0.0f);
}

void BuildingBell::update(float dt)
{
    if (mTimeLeft <= 0.0f)
        return;
    // Time left and animation advance by the same dt, so the animation ends after about the whole
    // number of swings that ring() chose.
    mTimeLeft -= dt;
    mpAnimationState->addTime(dt);
    if (mTimeLeft > 0.0f)
        return;
    mTimeLeft = 0.0f;
    // After whole swings the looped animation is back near its start, so setting it to zero shows
    // little or no jump.
    mpAnimationState->setEnabled(false);
    mpAnimationState->setTimePosition(0.0f);
}

// ---------------------------------------------------------------------------
// A part of the house

BuildingPart::BuildingPart(Building* building, int id, const std::string& name, bool hasDoor, bool hasBell)
    : mpBuilding(building), mId(id), mName(name), mHasDoor(hasDoor), mHasBell(hasBell)
{
}

BuildingPart::~BuildingPart()
{
    // The doors and the bell hold nodes and entities of the models; the
    // fades hold their materials: both go before the models.
    mpLeftDoor.reset();
    mpRightDoor.reset();
    mpBell.reset();
    if (mpFader)
    {
        // The listener goes first, so that ending the fades cannot call onFadeOutFinished on a
        // part being destroyed.
        mpFader->removeListener(this);
        mpFader->clear();
        mpFader.reset();
    }
    deleteModels(mFadingModels);
    deleteModels(mAddOnModels);
    // Owned apart from the two lists above. mCurrentModels holds the same pointers without owning
    // them, so nothing is deleted through it.
    delete mpCurrentModel;
    mpCurrentModel = nullptr;
}

AlphaFader& BuildingPart::fader()
{
    // Made on the first load, so that a part that never shows a model needs no gameplay hub.
    if (!mpFader)
    {
        mpFader.reset(new AlphaFader(true));
        // The part listens because it owns the models fading out and has to delete them when their
        // fade ends.
        mpFader->addListener(this);
    }
    return *mpFader;
}

void BuildingPart::addUpgradeState(const std::string& name, int type)
{
    // The order of the calls is the order of building: the first state added becomes level 1.
    mUpgradeStates.push_back({name, type});
}

const std::string& BuildingPart::getUpgradeName(int level) const
{
    // Levels count from 1 and the list from 0, so level 1 is entry 0; level 0, a part that shows
    // nothing yet, has no name.
    QOR_ASSERT(level > 0 && level <= (int)mUpgradeStates.size());
    return mUpgradeStates[level - 1].name;
}

// The index counts from 0 while levels count from 1, so a state's index equals the loaded level
// just before that state is built. fillBuildJob and setLevel build on this. Of two states with the
// same name the first is found; an unknown name is a broken invariant.
int BuildingPart::getLevelIndex(const std::string& name) const
{
    for (std::size_t i = 0; i < mUpgradeStates.size(); ++i)
    {
        if (mUpgradeStates[i].name == name)
            return static_cast<int>(i);
    }
    QOR_ASSERT(false);
    return -1;
}

int BuildingPart::getCurrentLevel() const
{
    // Asking for the level of a part that has loaded nothing is an error here; callers that may
    // meet such a part use getLoadedLevel instead.
    QOR_ASSERT_MSG(mCurrentLevel > 0, "BuildingPart was not upgrated");
    return mCurrentLevel;
}

// Only notes the name of the state being built; the model is loaded later, by upgradeTo. The name
// must be that of the very next state, since states cannot be skipped.
void BuildingPart::startUpgrade(const std::string& name)
{
    QOR_ASSERT(mCurrentLevel < (int)mUpgradeStates.size());
    QOR_ASSERT(getUpgradeName(getNextAvailableLevel()) == name);
    mUpgradeName = name;
}

void BuildingPart::upgradeTo(const std::string& upgradeName, bool fade)
{
    QOR_ASSERT(!upgradeName.empty());
    QOR_ASSERT(mCurrentLevel < (int)mUpgradeStates.size());
    QOR_ASSERT(upgradeName == getUpgradeName(getNextAvailableLevel()));
    // Raised before the load, because the listeners called from loadState compare the loaded level
    // with the rows.
    ++mCurrentLevel;
    loadState(mUpgradeStates[mCurrentLevel - 1], fade);
}

// A state of type 0 replaces the main model and with it the doors and the bell. A state of another
// type adds its model to those already standing and leaves them alone.
void BuildingPart::loadState(const UpgradeState& state, bool fade)
{
    // A copy, so that a listener added or removed during the calls does not disturb the loops
    // here.
    const std::vector<BuildingPartListener*> listeners = mListeners;
    for (BuildingPartListener* listener : listeners)
        listener->onPartUnloading(this);

    Ogre::SceneNode* buildingNode = mpBuilding->getNode();
    QOR_ASSERT(buildingNode != NULL);
    // A building model "farm" with the state "b" gives "farm_b.model". loadLayout builds the same
    // name for checkBell, so the two must change together.
    const std::string fileName = mpBuilding->getModelName() + "_" + state.name + ".model";
    std::unique_ptr<Model> model(loadModel(fileName, buildingNode->getCreator()));
    moveUnder(model.get(), buildingNode);

    if (state.type == 0)
    {
        // The doors and the bell hang on the old model's nodes, which go with it.
        mpLeftDoor.reset();
        mpRightDoor.reset();
        mpBell.reset();
        if (mpCurrentModel)
        {
            // Slightly smaller, the old model lies within the new one instead of sharing its
            // surfaces during the fade.
            mpCurrentModel->getRootNode()->setScale(Ogre::Vector3(kOldModelScale, kOldModelScale, kOldModelScale));
            // A model without entities is deleted at once: onFadeOutFinished finds a fading model
            // by its first entity and would never find this one.
            if (fade && !mpCurrentModel->getEntities().empty())
            {
                fader().fadeOutModel(mpCurrentModel, kOldModelFadeSeconds, true, false, kOldModelGroup);
                // The list now owns the old model until its fade ends or the part is destroyed.
                mFadingModels.push_back(mpCurrentModel);
            }
            else
                delete mpCurrentModel;
            mpCurrentModel = nullptr;
        }
        if (mHasDoor)
        {
            // Either leaf may be missing; its pointer then stays null, and the door methods skip
            // it.
            if (Ogre::SceneNode* left = model->getNode("door_left", true, Model::NM_EXACT))
                mpLeftDoor.reset(new Door(left, true));
            if (Ogre::SceneNode* right = model->getNode("door_right", true, Model::NM_EXACT))
                mpRightDoor.reset(new Door(right, false));
        }
        if (mHasBell)
        {
            // loadLayout has already refused a main kitchen model without a working bell, so a
            // failure here is a broken invariant and not a bad file.
            Ogre::SceneNode* bellNode = model->getNode(kBellNode, true, Model::NM_EXACT);
            QOR_ASSERT(bellNode);
            Ogre::Entity* bellEntity = bellNode->numAttachedObjects() > 0
                                           ? dynamic_cast<Ogre::Entity*>(bellNode->getAttachedObject(0))
                                           : nullptr;
            QOR_ASSERT(bellEntity);
            mpBell.reset(new BuildingBell(bellEntity));
        }
        if (fade && !model->getEntities().empty())
            fader().fadeInModel(model.get(), kNewModelFadeSeconds, true, true, kNewModelGroup);
        // Only now does the part own the new model; until here the unique_ptr would have freed it
        // on an exception.
        mpCurrentModel = model.release();
    }
    else
        mAddOnModels.push_back(model.release());

    // The awaited state has arrived. Since each load clears the flag, setLevel has to remember it
    // beforehand and set it again.
    mUpgrading = false;
    // Before the listeners are told, because Building::onPartLoaded reads the list of current
    // models.
    rebuildModelLists();
    for (BuildingPartListener* listener : listeners)
        listener->onPartLoaded(this);
}

// Lists the main model first, then the add-ons, without owning them. Old models that are fading
// out are left out, so a click no longer hits them.
void BuildingPart::rebuildModelLists()
{
    mCurrentModels.clear();
    mPickNodes.clear();
    auto add = [this](Model* model) {
        if (Ogre::SceneNode* pick = model->getNode(kPickNode, true, Model::NM_EXACT))
            mPickNodes.push_back(pick);
        mCurrentModels.push_back(model);
    };
    if (mpCurrentModel)
        add(mpCurrentModel);
    for (Model* model : mAddOnModels)
        add(model);
}

void BuildingPart::setDoorsOpening(float seconds)
{
    if (mpLeftDoor)
        mpLeftDoor->setOpening(seconds);
    if (mpRightDoor)
        mpRightDoor->setOpening(seconds);
}

// The left leaf stands for the whole door, then the right one; a part without doors answers with
// the building's own position.
Ogre::Vector3 BuildingPart::getDoorPosition() const
{
    if (mpLeftDoor)
        return mpLeftDoor->getPosition();
    if (mpRightDoor)
        return mpRightDoor->getPosition();
    // The qualified name calls Building's own version even if a derived class overrides
    // getPosition.
    return mpBuilding->Building::getPosition();
}

void BuildingPart::ringBell(float seconds)
{
    if (mpBell)
        mpBell->ring(seconds);
}

void BuildingPart::update(float dt)
{
    if (mpLeftDoor)
        mpLeftDoor->update(dt);
    if (mpRightDoor)
        mpRightDoor->update(dt);
    if (mpBell)
        mpBell->update(dt);
}

void BuildingPart::onFadeOutFinished(Ogre::Entity* entity)
{
    // The fader reports an entity, not a model, so the model is recognised by its first entity.
    // Reports about its other entities match nothing and are passed over.
    for (auto it = mFadingModels.begin(); it != mFadingModels.end(); ++it)
    {
        Model* model = *it;
        if (model->getEntities().empty() || model->getEntities().front() != entity)
            continue;
        // Taken off the list before it is deleted, so that no dangling pointer stays there; the
        // iterator is invalid afterwards, hence the return.
        mFadingModels.erase(it);
        delete model;
        return;
    }
}

// ---------------------------------------------------------------------------
// The building site

void Scaffold::forgetEntities()
{
    // Both lists point at entities of the upgrade model, so they must be emptied before that model
    // is deleted.
    mPickEntities.clear();
    clearEntities();
}

// Tests world bounding boxes, not the mesh itself, so a near miss beside a slanted shape may still
// count. An entity without a parent node is skipped.
bool Scaffold::intersects(const Ogre::Ray& ray)
{
    for (Ogre::Entity* entity : mPickEntities)
    {
        const Ogre::SceneNode* node = entity->getParentSceneNode();
        if (node && ray.intersects(node->_getWorldAABB()).first)
            return true;
    }
    return false;
}

// The first pick entity answers for the whole site; the test for an empty list must come first
// because front() needs an element.
bool Scaffold::isPickable()
{
    // The site's model stays out of the scene while no upgrade runs.
    return !mPickEntities.empty() && mPickEntities.front()->isVisible() && mPickEntities.front()->isInScene();
}

// ---------------------------------------------------------------------------
// The building

Building::Building() : mpScaffold(new Scaffold)
{
    // The house has doors and no bell, the kitchen a bell and no doors. Listening to both parts is
    // what lets the building follow each change of state.
    mpParts[kHousePart].reset(new BuildingPart(this, kHousePart, "house", true, false));
    mpParts[kKitchenPart].reset(new BuildingPart(this, kKitchenPart, "kitchen", false, true));
    for (auto& part : mpParts)
        part.second->addListener(this);
}

Building::~Building()
{
    // onHighlightChanged looks at this flag, so that a highlight going off during the destruction
    // does not reach the farm's kitchen.
    mDestroying = true;
    // The farm builder registered the house and its site for picking: both leave it, hover first.
    if (PickableRegistry* ui = mpFarm ? mpFarm->getInterface() : nullptr)
    {
        ui->forgetPickable(mpScaffold.get());
        ui->forgetPickable(this);
    }
    clearEntities();
    // The hub may already be gone when the building is destroyed, so its absence is no error.
    if (GameplayHub* hub = GameplayHub::singlePtr())
        hub->removeAnimable(this);
    // The fades of the work spots hold the site's entities: they end first.
    if (mpFader)
        mpFader->clear();
    mpParts.clear();
    // The site's pick object goes before the upgrade model whose entities it points at.
    mpScaffold.reset();
    mpUpgradeModel.reset();
    mpFader.reset();
}

AlphaFader& Building::fader()
{
    if (!mpFader)
        mpFader.reset(new AlphaFader(true));
    return *mpFader;
}

// Works out and checks everything in local values first and changes members only at the end, so a
// layout that is refused leaves the building as it was. The building needs its node by now, as the
// layout's places are relative to it.
void Building::loadLayout()
{
    QOR_ASSERT(mpNode != NULL);
    const std::string fileName = mModelName + ".xml";
    TiXmlDocument document;
    SceneFiles::loadXmlDocument(fileName, document, Ogre::RGN_DEFAULT);
    const FarmhouseLayout layout = FarmhouseLayout::read(document.RootElement(), fileName);

    const Ogre::Matrix4 transform = mpNode->_getFullTransform();
    const Ogre::Vector3 upgradeEntry = transform * layout.upgradeEntry;
    Ogre::Vector3 kitchenJobIcon = transform * layout.kitchenJobIcon;
    // Only the height is replaced: with ground at 3.0 the icon stands at 3.1. Without a terrain
    // the height from the layout stays.
    if (Terrain* terrain = mpFarm && mpFarm->getTerrain() ? mpFarm->getTerrain() : Terrain::singlePtr())
        kitchenJobIcon.y = terrain->getHeight(Ogre::Vector2(kitchenJobIcon.x, kitchenJobIcon.z)) + kKitchenIconLift;
    // Where the graph is known already, the workers must find the site from its paths.
    if (layout.rows.size() > 1)
    {
        // A farmhouse with a single row is never upgraded and needs no such path. Without a graph
        // the check is skipped, and addUpgradeEntry asserts the link when the entry is made.
        if (const NavGraph* graph = findNavGraph())
        {
            if (!reachesPaths(*graph, Ogre::Vector2(upgradeEntry.x, upgradeEntry.z)))
                QOR_THROW("Farmhouse upgrade entry with no path or road nearer than " +
                          std::to_string(static_cast<int>(kEntryLinkDistance)) + ": " + fileName);
        }
    }
    // Only states of type 0 are checked, since they bring a new main model and loadState takes the
    // bell from there.
    for (const BuildingPart::UpgradeState& state : layout.kitchenStates)
    {
        if (state.type == 0)
            checkBell(mModelName + "_" + state.name + ".model", fileName);
    }

    mUpgradeEntry = upgradeEntry;
    mDoorEntry = transform * layout.doorEntry;
    mKitchenJobIconPosition = kitchenJobIcon;
    for (const BuildingPart::UpgradeState& state : layout.houseStates)
        getPart(kHousePart)->addUpgradeState(state.name, state.type);
    for (const BuildingPart::UpgradeState& state : layout.kitchenStates)
        getPart(kKitchenPart)->addUpgradeState(state.name, state.type);
    // The position in this list is the level. The rows are appended, so the layout is to be read
    // once per building.
    mUpgrades.insert(mUpgrades.end(), layout.rows.begin(), layout.rows.end());
}

// The farm's own graph comes before the one of the global terrain; null when there is neither.
NavGraph* Building::findNavGraph() const
{
    if (mpFarm && mpFarm->getNavGraph())
        return mpFarm->getNavGraph();
    return Terrain::singlePtr() ? &Terrain::single().getNavGraph() : nullptr;
}

BuildingPart* Building::getPart(int id) const
{
    const auto it = mpParts.find(id);
    QOR_ASSERT(it != mpParts.end());
    return it->second.get();
}

bool Building::isMaxLevel() const
{
    // With three rows the levels are 0, 1 and 2, so 2 is the last. The size is made signed before
    // the subtraction: an empty list gives -1 instead of wrapping to a huge number.
    return mLevel >= static_cast<int>(mUpgrades.size()) - 1;
}

bool Building::isUpgrading() const
{
    for (const auto& part : mpParts)
    {
        if (part.second->isUpgrading())
            return true;
    }
    return false;
}

// Orders the upgrade to the next level; levels cannot be skipped. A call while the workplace still
// has a job changes nothing.
void Building::upgrade(int level)
{
    QOR_ASSERT(mLevel + 1 == level);
    if (mpWorkplace && mpWorkplace->getJob())
        return;
    QOR_ASSERT(!isUpgrading());
    QOR_ASSERT(!isMaxLevel());
    QOR_ASSERT(mpUpgradeModel);
    QOR_ASSERT(mpFarm != NULL && mpFarm->getWorkManager() != NULL);
    WorkManager* workManager = mpFarm->getWorkManager();
    // A workplace left from the last upgrade is replaced, not reused: its icon node belonged to a
    // site model that onPartLoaded has deleted since.
    if (mpWorkplace)
    {
        mpWorkplace->removeEntries();
        workManager->removeWorkplace(mpWorkplace);
        mpWorkplace = nullptr;
        mpScaffold->setWorkplace(nullptr);
    }
    mpWorkplace = workManager->createWorkplace(Workplace::WT_BUILDING, mpIconNode);
    mpWorkplace->setListener(this);
    mpScaffold->setWorkplace(mpWorkplace);
    addUpgradeEntry();

    // The site must hang below the house before the job is filled: fillBuildJob reads world
    // positions of the work spots, and a detached root would give them without the house's own
    // place and turn.
    if (!mpUpgradeModel->getRootNode()->getParent())
        mpNode->addChild(mpUpgradeModel->getRootNode());

    std::unique_ptr<Job> job(new Job(W_BUILD_HOUSE));
    fillBuildJob(job.get(), level);
    // Handed over last, when the workplace has its listener and its entry and the job has all its
    // activities.
    mpWorkplace->setJob(job.release());
}

void Building::addUpgradeEntry()
{
    NavGraph* graph = findNavGraph();
    QOR_ASSERT(graph != NULL);
    // The graph is flat: world x and z become its two coordinates and the height is dropped.
    std::unique_ptr<NavNode> node(new NavNode(Ogre::Vector2(mUpgradeEntry.x, mUpgradeEntry.z), NNK_ENTRANCE));
    NavNode* nn = node.get();
    graph->connectNode(nn, kEntryLinkKinds, kEntryLinkDistance);
    // An entry without a link could not be reached by any worker.
    QOR_ASSERT(nn->numLinks() > 0);
    mpWorkplace->addEntry(new Entry(node.release(), 1.0f, Ogre::Vector2::ZERO));
}

// The level is the one to be reached, so its row names the states to build. Either part or both
// may change, but a row that changes neither leaves nothing to do and is an error.
void Building::fillBuildJob(Job* job, int level)
{
    QOR_ASSERT(level >= 0 && level < (int)mUpgrades.size());
    const UpgradeRow& row = mUpgrades[level];
    BuildingPart* house = getPart(kHousePart);
    BuildingPart* kitchen = getPart(kKitchenPart);
    // Index and loaded level are equal exactly when the row names the next state. With states "a"
    // and "b" and "a" loaded (level 1), a row naming "b" has index 1 and is built; a row naming
    // "a" has index 0 and leaves the part as it is.
    const bool buildingHouse = !house->isAtLastState() && house->getLevelIndex(row.house) == house->getLoadedLevel();
    const bool buildingKitchen =
        !kitchen->isAtLastState() && kitchen->getLevelIndex(row.kitchen) == kitchen->getLoadedLevel();
    QOR_ASSERT(buildingHouse || buildingKitchen);
    if (buildingHouse)
        house->startUpgrade(row.house);
    if (buildingKitchen)
        kitchen->startUpgrade(row.kitchen);

    const ActivityTypeInfo* type = GameDesignData::single().getActivityType(kBuildActivity);
    int number = 0;
    // Spots are asked for by number from 0 until getWorkSpot returns null, so the model decides
    // how many activities the job has.
    while (Ogre::SceneNode* spot = getWorkSpot(number))
    {
        Activity* activity = new Activity(type);
        // The tag is the spot's number; onActivityFinished and resumeUpgrade use it to find the
        // spot again.
        activity->setTag(number++);
        const Ogre::Vector3 position = spot->_getDerivedPosition();
        // The spot faces along its node's z axis as the site stands in the world.
        const Ogre::Vector3 facing = spot->_getDerivedOrientation() * Ogre::Vector3::UNIT_Z;
        // Only the ground direction counts. A spot facing straight up or down would leave a zero
        // vector, which is kept as it is.
        Ogre::Vector2 direction(facing.x, facing.z);
        if (direction.squaredLength() > 0.0f)
            direction.normalise();
        activity->addSpot(new ActivitySpot(Ogre::Vector2(position.x, position.z), direction));
        job->addActivity(activity);
    }
    // Marked as upgrading only once the job is filled; onJobFinished loads new states just for the
    // parts marked here.
    if (buildingHouse)
        house->setUpgrading(true);
    if (buildingKitchen)
        kitchen->setUpgrading(true);
}

// Counts the root's direct children whose names begin with the instance name and "workspot". The
// number is the place among the matches, not a digit in the name, so the order of the children
// must stay the same for the tags to fit.
Ogre::SceneNode* Building::getWorkSpot(int number) const
{
    if (!mpUpgradeModel || number < 0)
        return nullptr;
    const std::string prefix = mpUpgradeModel->getName() + "workspot";
    int index = 0;
    for (Ogre::Node* child : mpUpgradeModel->getRootNode()->getChildren())
    {
        if (child->getName().compare(0, prefix.size(), prefix) != 0)
            continue;
        if (index++ == number)
            return static_cast<Ogre::SceneNode*>(child);
    }
    return nullptr;
}

void Building::createUpgradeModel()
{
    QOR_ASSERT(mLevel >= 0 && mLevel < (int)mUpgrades.size());
    // The row of the present level names the site for the upgrade that leads away from it, so the
    // last row's site is not needed.
    const std::string& site = mUpgrades[mLevel].upgradeModel;
    mpUpgradeModel.reset(loadModel(mModelName + "_" + site + "_upgrade.model", mpNode->getCreator(), kUpgradeInstance));
    // Shown only while an upgrade runs.
    Ogre::SceneNode* root = mpUpgradeModel->getRootNode();
    if (root->getParent())
        root->getParent()->removeChild(root);
    mpIconNode = mpUpgradeModel->getNode("jobicon", true, Model::NM_EXACT);
    QOR_ASSERT(mpIconNode);
    // Pick entities are numbered from 1 without gaps: with 1, 2 and 4 in the model, the search
    // ends at 3 and the fourth is not pickable.
    for (int i = 1;; ++i)
    {
        Ogre::Entity* pick = mpUpgradeModel->findEntity("pick_" + site + "_upgrade_" + std::to_string(i), true);
        if (!pick)
            break;
        mpScaffold->addPickEntity(pick);
    }
    for (Ogre::Entity* entity : mpUpgradeModel->getEntities())
        mpScaffold->addEntity(entity);
}

// Turns a bad save into an exception before setLevel, which only asserts, is given the level. The
// parts' upgrading flags must have been read already.
void Building::checkSavedLevel(int level) const
{
    if (level < 0 || level >= (int)mUpgrades.size())
        QOR_THROW("Bad saved farm: house level " + std::to_string(level) + " where the farmhouse has " +
                  std::to_string(mUpgrades.size()) + " levels");
    // Pointers to members let one loop apply the same checks to the house and the kitchen column
    // of the rows.
    const struct
    {
        int part;
        const char* name;
        std::string UpgradeRow::*state;
    } parts[] = {{kHousePart, "house", &UpgradeRow::house}, {kKitchenPart, "kitchen", &UpgradeRow::kitchen}};
    for (const auto& p : parts)
    {
        const BuildingPart* part = getPart(p.part);
        if (!part->isUpgrading())
            continue;
        const std::string at = "Bad saved farm: the farmhouse's " + std::string(p.name) + " is upgrading at level " +
                               std::to_string(level);
        if (level + 1 >= (int)mUpgrades.size())
            QOR_THROW(at + ", the last");
        // The next row must name the state right after the present one. From index 0 to index 1 is
        // an upgrade; a row that stays at index 0 builds nothing for this part, so the flag cannot
        // be right.
        if (part->getLevelIndex(mUpgrades[level + 1].*p.state) != part->getLevelIndex(mUpgrades[level].*p.state) + 1)
            QOR_THROW(at + ", where the next level does not build it");
    }
}

// Climbs through all the rows up to the level, since a part loads its states one after the other.
// Meant for a building whose parts have loaded nothing yet; mLevel follows by way of onPartLoaded.
void Building::setLevel(int level)
{
    QOR_ASSERT(level >= 0 && level < (int)mUpgrades.size());
    BuildingPart* house = getPart(kHousePart);
    BuildingPart* kitchen = getPart(kKitchenPart);
    // Remembered here because every load clears the part's flag.
    const bool houseUpgrading = house->isUpgrading();
    const bool kitchenUpgrading = kitchen->isUpgrading();
    for (int i = 0; i <= level; ++i)
    {
        const UpgradeRow& row = mUpgrades[i];
        // The first row loads both parts; later rows load a part only where they name a higher
        // state. At loaded level 1, a state with index 1 is loaded (1 < 2) and one with index 0 is
        // not (1 < 1 fails).
        if (i == 0 || house->getLoadedLevel() < house->getLevelIndex(row.house) + 1)
            house->upgradeTo(row.house, true);
        if (i == 0 || kitchen->getLoadedLevel() < kitchen->getLevelIndex(row.kitchen) + 1)
            kitchen->upgradeTo(row.kitchen, true);
    }
    // The name of the state under construction is taken from the next row; onJobFinished needs it
    // when the restored job ends.
    if (houseUpgrading)
    {
        QOR_ASSERT(level + 1 < (int)mUpgrades.size());
        house->startUpgrade(mUpgrades[level + 1].house);
    }
    if (kitchenUpgrading)
    {
        QOR_ASSERT(level + 1 < (int)mUpgrades.size());
        kitchen->startUpgrade(mUpgrades[level + 1].kitchen);
    }
    house->setUpgrading(houseUpgrading);
    kitchen->setUpgrading(kitchenUpgrading);
}

// Puts the site of a loaded farm back into the scene. It needs the restored workplace with its job
// and the site model that setLevel brought about; without a running upgrade it does nothing.
void Building::resumeUpgrade()
{
    if (!isUpgrading() || !mpWorkplace || !mpWorkplace->getJob())
        return;
    QOR_ASSERT(mpUpgradeModel);
    if (!mpUpgradeModel->getRootNode()->getParent())
        mpNode->addChild(mpUpgradeModel->getRootNode());
    for (Activity* activity : mpWorkplace->getJob()->getActivities())
    {
        if (!activity->isFinished())
            continue;
        // A finished activity's spot had already faded out when the farm was saved, so its objects
        // are hidden at once, without a fade.
        if (Ogre::SceneNode* spot = getWorkSpot(activity->getTag()))
        {
            for (Ogre::MovableObject* object : spot->getAttachedObjects())
                object->setVisible(false);
        }
    }
    mpWorkplace->updateJobIcon();
}

// Connects a loaded workplace to the building and its site, and makes the entry anew from the
// place loadLayout computed. Null means that no workplace was saved.
void Building::restoreWorkplace(Workplace* workplace)
{
    mpWorkplace = workplace;
    mpScaffold->setWorkplace(workplace);
    if (!workplace)
        return;
    workplace->setListener(this);
    addUpgradeEntry();
}

void Building::update(float dt)
{
    for (auto& part : mpParts)
        part.second->update(dt);
    // The base class runs the highlight's pulse, so it is called only while there is one.
    if (isHighlighted())
        ActiveEntity::update(dt);
}

Ogre::Vector3 Building::getDoorPosition() const
{
    return getPart(kHousePart)->getDoorPosition();
}

void Building::setDoorsOpening(float seconds)
{
    getPart(kHousePart)->setDoorsOpening(seconds);
}

Ogre::Vector3 Building::getPosition() const
{
    return mpNode ? mpNode->_getDerivedPosition() : Ogre::Vector3::ZERO;
}

Ogre::Quaternion Building::getOrientation() const
{
    return mpNode ? mpNode->_getDerivedOrientation() : Ogre::Quaternion::IDENTITY;
}

void Building::onHighlightChanged()
{
    // Only a highlight going off is passed on, so that the kitchen does not stay lit after the
    // house.
    if (isHighlighted() || mDestroying)
        return;
    if (Kitchen* kitchen = mpFarm ? mpFarm->getKitchen() : nullptr)
        kitchen->setHighlighted(false, false);
}

void Building::setHighlighted(bool on, bool force)
{
    // The base class goes first, so that whatever it registers with the hub is taken out again
    // right after.
    ActiveEntity::setHighlighted(on, force);
    // The pulse runs in the building's own update: the hub must not update
    // the building a second time each frame while it is highlighted.
    if (GameplayHub* hub = GameplayHub::singlePtr())
        hub->removeAnimable(this);
}

bool Building::intersects(const Ogre::Ray& ray)
{
    auto hits = [&ray](const BuildingPart* part) {
        for (const Ogre::SceneNode* node : part->getPickNodes())
        {
            if (ray.intersects(node->_getWorldAABB()).first)
                return true;
        }
        return false;
    };
    // The kitchen's boxes count only while mPickKitchen is set; the house's always do.
    return hits(getPart(kHousePart)) || (mPickKitchen && hits(getPart(kKitchenPart)));
}

void* Building::getOwner()
{
    // The owner is the kitchen's workplace, not the building site's; null without a farm, a
    // kitchen or a workplace.
    Kitchen* kitchen = mpFarm ? mpFarm->getKitchen() : nullptr;
    return kitchen ? kitchen->getWorkplace() : nullptr;
}

void Building::onPartUnloading(BuildingPart* part)
{
    // The building's own entity list holds only the house's entities, and they must leave it
    // before loadState deletes the old model.
    if (part->getId() == kHousePart)
        clearEntities();
}

void Building::onPartLoaded(BuildingPart* part)
{
    if (part->getId() == kHousePart)
    {
        // The list was emptied in onPartUnloading, so the add-ons have to be added again together
        // with the main model.
        for (Model* model : part->getCurrentModels())
        {
            for (Ogre::Entity* entity : model->getEntities())
                addEntity(entity);
        }
    }
    if (!isMaxLevel())
    {
        // The level rises when the last part of the row has arrived. If a row changes house and
        // kitchen, the first load still finds the other part one state behind and changes nothing;
        // the second completes the row.
        const UpgradeRow& next = mUpgrades[mLevel + 1];
        auto shows = [](const BuildingPart* p, const std::string& state) {
            // A part that has loaded nothing yet does not hold the level back, so the very first
            // load already reaches level 0.
            return p->getLoadedLevel() == 0 || p->getLoadedLevel() == p->getLevelIndex(state) + 1;
        };
        if (shows(getPart(kHousePart), next.house) && shows(getPart(kKitchenPart), next.kitchen))
        {
            ++mLevel;
            if (HouseScenario* state = mpFarm ? mpFarm->getScenarioState() : nullptr)
                state->setHouseLevel(mLevel);
        }
    }

    // The site of the next upgrade: the old one goes with its spots' fades.
    mpScaffold->forgetEntities();
    if (mpFader)
        mpFader->clear();
    mpUpgradeModel.reset();
    mpIconNode = nullptr;
    // There is no site before level 0 is reached, nor after the last level.
    if (!isMaxLevel() && mLevel >= 0)
        createUpgradeModel();
}

void Building::onWorkerArrived(Job*, Worker*) {}

void Building::onActivityFinished(Activity* activity)
{
    Ogre::SceneNode* spot = getWorkSpot(activity->getTag());
    if (!spot)
        return;
    // Only entities can be faded; other objects on the spot stay as they are.
    for (Ogre::MovableObject* object : spot->getAttachedObjects())
    {
        Ogre::Entity* entity = dynamic_cast<Ogre::Entity*>(object);
        if (!entity)
            continue;
        // The count is tested first because an entity without sub-entities has no material to ask
        // for.
        const bool shadow =
            entity->getNumSubEntities() > 0 && entity->getSubEntity(0)->getMaterialName() == kShadowMaterial;
        fader().fadeOutEntity(entity, kWorkSpotFadeSeconds, !shadow, true, kWorkSpotGroup);
    }
}

Job* Building::onJobFinished(Job* job)
{
    // The site leaves the scene and its job icon goes before the parts load
    // their new states: loading them replaces the site's model, whose
    // "jobicon" node carries the icon.
    if (mpUpgradeModel && mpUpgradeModel->getRootNode()->getParent())
        mpUpgradeModel->detach();
    if (mpWorkplace)
        mpWorkplace->destroyJobIcon();
    for (auto& entry : mpParts)
    {
        BuildingPart* part = entry.second.get();
        if (!part->isUpgrading())
            continue;
        // Copied before clearPendingUpgrade, which would otherwise wipe the name that upgradeTo
        // needs. The upgrade is no longer pending by the time the load calls the listeners.
        const std::string name = part->getPendingUpgrade();
        part->clearPendingUpgrade();
        part->upgradeTo(name, true);
    }
    GameplayHub::single().firePointsEarned(job->getRankPoints(), getPosition());
    return nullptr;
}

void Building::onWorkerAdded(int workplaceType, Worker* worker)
{
    GameplayHub::single().fireWorkerAssigned(workplaceType, nullptr, worker);
}

WorkerAssignment* Building::createWorkerAssignment()
{
    return mpWorkplace ? mpWorkplace->createRegularWorkAssignment() : nullptr;
}

template <class Archive>
void Building::serialize(Archive& archive, unsigned int version)
{
    // Version 0 is the newest this code can read, so a record with a higher version is refused.
    if (Archive::is_loading::value)
        refuseNewerRecord(version, 0, "the farmhouse");
    using boost::serialization::make_nvp;
    // A local copy, so that loading leaves mpWorkplace alone until the workplace read has passed
    // its checks; restoreWorkplace then sets it.
    Workplace* workplace = mpWorkplace;
    archive& make_nvp("mpWorkplace", workplace);
    if (Archive::is_loading::value)
        SavedClaims::of(archive).expect(workplace, "the farmhouse");
    if (Archive::is_loading::value && workplace && workplace->getType() != Workplace::WT_BUILDING)
        QOR_THROW("Bad saved farmhouse: its workplace is of type " + std::to_string(workplace->getType()));
    // The flags are written only with a workplace. Saving and loading leave at the same point, so
    // what is read matches what was written.
    if (!workplace)
        return;
    for (auto& entry : mpParts)
    {
        bool upgrading = entry.second->isUpgrading();
        // Kept in a variable because make_nvp takes only a pointer to the characters, which must
        // outlive the call.
        const std::string key = "partUpgrading" + std::to_string(entry.first);
        archive& make_nvp(key.c_str(), upgrading);
        if (Archive::is_loading::value)
            entry.second->setUpgrading(upgrading);
    }
    // After the flags, when the whole record has been read without a fault.
    if (Archive::is_loading::value)
        restoreWorkplace(workplace);
}

// The template's body is in this file, so the archives it is used with are instantiated here;
// another archive type needs its own line.
template void Building::serialize(boost::archive::text_oarchive&, unsigned int);
template void Building::serialize(CheckedTextIArchive&, unsigned int);

} // namespace Game
