/*
 * Drives a job icon through its display states, hidden, growing, shown and shrinking, and checks
 * what it draws, whether it can be picked and when it rests. Icons come from the fixture's
 * makeIcon, and time moves only when a test calls run, so a test makes a request, runs a chosen
 * number of seconds and reads the state at that point. A work type and the request to show or hide
 * are separate inputs: the type waits as pending until the icon next grows in from hidden. Later
 * tests cover the materials each icon owns, picking, and the occlusion drawing behind a wall. Many
 * checks compare picture frames, so jobs that follow each other are chosen to have different
 * pictures.
 */
#include "game/core/OBB.h"
#include "game/design/GameEnums.h"
#include "qor/QorException.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/game/work/WorkFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace
{

using Game::JobIcon;
using WorkTest::IconScene;

// Adds a ready-made shown icon and two safe running times to the icon scene, so that tests need
// not repeat the growth phase.
class JobIconTest : public IconScene
{
protected:
    /// An icon given a job of the type and grown in fully.
    JobIcon& shownIcon(const std::string& name, int workType = Game::W_PLOUGH_FIELD)
    {
        // The type and the count are set before show, so the icon grows in with both. With 0 of 2
        // workers the kind picture starts at its idle enlargement, which matters to tests that
        // compare its scale.
        JobIcon& icon = makeIcon(name);
        icon.setWorkType(workType);
        icon.setWorkerCount(0, 2);
        icon.show();
        run(0.6f);
        // This has to be an EXPECT: the fatal ASSERT macros return without a value and cannot be
        // used in a function that returns a reference. A failure here is therefore recorded while
        // the calling test goes on.
        EXPECT_TRUE(icon.isShown());
        return icon;
    }

    // Running times that carry an icon over the end of a phase; they are defined outside the class
    // because a plain static const float takes no standard in-class initialiser.
    static const float kPastGrowth;
    static const float kPastShrink;
};

// The extra tenth of a second makes a run end clearly after the change of state instead of exactly
// on it.
const float JobIconTest::kPastGrowth = JobIcon::kGrowSeconds + 0.1f;
const float JobIconTest::kPastShrink = JobIcon::kShrinkSeconds + 0.1f;

TEST_F(JobIconTest, TakesItsEntitiesFromTheModel)
{
    JobIcon& icon = makeIcon("Icon_1");
    ASSERT_NE(nullptr, icon.getWorkersEntity());
    ASSERT_NE(nullptr, icon.getIconEntity());
    // The instance name is put directly in front of the entity name from the model, without a
    // separator. That keeps the entities of several icons apart in one scene.
    EXPECT_EQ("Icon_1jobicon_workers", icon.getWorkersEntity()->getName());
    EXPECT_EQ("Icon_1jobicon_icon", icon.getIconEntity()->getName());
    EXPECT_EQ(icon.getIconEntity()->getParentSceneNode(), icon.getIconNode());
    EXPECT_NE(icon.getRootNode(), icon.getIconNode());
    EXPECT_EQ(Game::AB_JOB_ICON, icon.getBindingId());
    // Vector equality also compares the order, so the workers mark has to come before the kind
    // picture.
    const std::vector<Ogre::Entity*> occludees = {icon.getWorkersEntity(), icon.getIconEntity()};
    EXPECT_EQ(occludees, icon.getOccludeeEntities());
    EXPECT_EQ(2u, icon.getOccludeeRenderQueueGroups().size());
}

TEST_F(JobIconTest, GrowsInIsShownAndShrinksOut)
{
    JobIcon& icon = makeIcon("Icon_1");
    EXPECT_EQ(JobIcon::DS_HIDDEN, icon.getDisplay());
    EXPECT_TRUE(undrawn(icon));

    icon.setWorkType(Game::W_PLOUGH_FIELD);
    icon.show();
    EXPECT_EQ(JobIcon::DS_GROWING, icon.getDisplay());
    EXPECT_TRUE(drawn(icon));
    EXPECT_FALSE(icon.isPickable());
    // Must stay shorter than the growth time, or the icon would already be shown at the next
    // checks.
    run(0.2f);
    EXPECT_LT(icon.getRootNode()->getScale().x, 1.0f);
    EXPECT_EQ(JobIcon::DS_GROWING, icon.getDisplay());

    run(kPastGrowth);
    EXPECT_TRUE(icon.isShown());
    EXPECT_TRUE(icon.isPickable());
    // The comparison is exact, so the growth has to end on a scale of exactly one and not merely
    // close to it.
    EXPECT_EQ(Ogre::Vector3::UNIT_SCALE, icon.getRootNode()->getScale());

    icon.hide(false);
    EXPECT_EQ(JobIcon::DS_SHRINKING, icon.getDisplay());
    EXPECT_FALSE(icon.isPickable());
    // The two runs close in on the end of the shrinking from both sides: the first stops 0.2 s
    // before it, the second 0.1 s after it.
    run(JobIcon::kShrinkSeconds - 0.2f);
    EXPECT_TRUE(drawn(icon));
    run(0.3f);
    EXPECT_EQ(JobIcon::DS_HIDDEN, icon.getDisplay());
    EXPECT_TRUE(undrawn(icon));
    // The icon still has the work type it was given; this further second proves that a type
    // already shown does not bring it back.
    run(1.0f);
    EXPECT_EQ(JobIcon::DS_HIDDEN, icon.getDisplay());
}

TEST_F(JobIconTest, AHideWhileGrowingIsCarriedOutWhenTheGrowthEnds)
{
    JobIcon& icon = makeIcon("Icon_1");
    icon.setWorkType(Game::W_PLOUGH_FIELD);
    icon.show();
    run(0.2f);
    // The hide is only remembered here. The growth is not broken off, so the state stays
    // DS_GROWING until it is complete.
    icon.hide(false);
    EXPECT_EQ(JobIcon::DS_GROWING, icon.getDisplay());
    // Together with the 0.2 s before, this is 0.1 s past the end of the growth: late enough for
    // the shrinking to have begun, too early for it to be over.
    run(JobIcon::kGrowSeconds - 0.1f);
    EXPECT_EQ(JobIcon::DS_SHRINKING, icon.getDisplay());
    EXPECT_FALSE(icon.isPickable());
    run(kPastShrink);
    EXPECT_EQ(JobIcon::DS_HIDDEN, icon.getDisplay());
    EXPECT_TRUE(undrawn(icon));
    run(2.0f);
    EXPECT_EQ(JobIcon::DS_HIDDEN, icon.getDisplay());
}

TEST_F(JobIconTest, HidingAtOnceWorksFromEveryState)
{
    // How far to bring a shown-to-be icon before the hide: into each display state.
    const struct
    {
        // The state the icon must be in just before it is hidden at once.
        JobIcon::Display before;
        // Negative means that the icon is never given a type or shown; otherwise the time to run
        // after show.
        float showSeconds;
        // Starts an ordinary hide after the growth, so that the immediate one arrives in the
        // middle of the shrinking.
        bool shrink;
    } cases[] = {
        {JobIcon::DS_HIDDEN, -1.0f, false},
        {JobIcon::DS_GROWING, 0.2f, false},
        {JobIcon::DS_SHOWN, kPastGrowth, false},
        {JobIcon::DS_SHRINKING, kPastGrowth, true},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        // Each case gets a new name, because the icons of earlier cases stay in the scene and
        // their entities are named after them.
        JobIcon& icon = makeIcon("Icon_" + std::to_string(index++));
        if (c.showSeconds >= 0.0f)
        {
            icon.setWorkType(Game::W_PLOUGH_FIELD);
            icon.show();
            run(c.showSeconds);
        }
        if (c.shrink)
        {
            icon.hide(false);
            run(0.2f);
        }
        // Fatal on purpose: if the starting state was missed, the rest would test a different case
        // from the one listed.
        ASSERT_EQ(c.before, icon.getDisplay());
        icon.hide(true);
        EXPECT_EQ(JobIcon::DS_HIDDEN, icon.getDisplay()) << c.before;
        EXPECT_TRUE(undrawn(icon)) << c.before;
        // Gives a growth or shrink left over from before the hide time to show up, which it must
        // not.
        run(2.0f);
        EXPECT_EQ(JobIcon::DS_HIDDEN, icon.getDisplay()) << c.before;
        EXPECT_FALSE(icon.isPickable()) << c.before;
    }
}

TEST_F(JobIconTest, AnIconWithoutAJobNeverComesBackByItself)
{
    // A workplace gives a new job and takes it away again before the icon
    // has shown it: the icon stays hidden.
    JobIcon& removedAtOnce = makeIcon("Icon_1");
    removedAtOnce.setWorkType(Game::W_PLOUGH_FIELD);
    // The icon is already hidden, yet the call matters: it has to withdraw the waiting type, which
    // would otherwise make the icon grow in on the next run.
    removedAtOnce.hide(true);

    // A job changed while the icon was shown (hide, new type, show), and the
    // new job went before the old picture had shrunk out.
    JobIcon& removedWhileShrinking = shownIcon("Icon_2");
    removedWhileShrinking.hide(false);
    removedWhileShrinking.setWorkType(Game::W_REST);
    removedWhileShrinking.show();
    run(0.2f);
    // Takes back the show requested during the shrinking. Without that, the icon would grow in
    // again with the rest picture once it had shrunk out.
    removedWhileShrinking.hide(false);

    run(3.0f);
    for (const JobIcon* icon : {&removedAtOnce, &removedWhileShrinking})
    {
        EXPECT_EQ(JobIcon::DS_HIDDEN, icon->getDisplay()) << icon->getRootNode()->getName();
        EXPECT_TRUE(undrawn(*icon)) << icon->getRootNode()->getName();
    }
}

TEST_F(JobIconTest, AHiddenIconGivenAWorkTypeShowsItself)
{
    JobIcon& icon = makeIcon("Icon_1");
    icon.setWorkType(Game::W_CARE_BABY);
    // Setting the type changes nothing yet; the growth starts with the next run, without any call
    // to show.
    EXPECT_EQ(JobIcon::DS_HIDDEN, icon.getDisplay());
    run(0.05f);
    EXPECT_EQ(JobIcon::DS_GROWING, icon.getDisplay());
    EXPECT_EQ(unsigned(JobIcon::PF_BABY_CARE), frameOf(icon.getIconEntity()));
    EXPECT_FALSE(icon.isWorkTypePending());
}

TEST_F(JobIconTest, ANewWorkTypeIsDrawnOnlyAfterTheIconWasHiddenAndShownAgain)
{
    JobIcon& icon = shownIcon("Icon_1", Game::W_PLOUGH_FIELD);
    EXPECT_EQ(unsigned(JobIcon::PF_WORK), frameOf(icon.getIconEntity()));

    // On a shown icon the new type only waits. A whole second passes below and the old picture
    // must still be there.
    icon.setWorkType(Game::W_REST);
    run(1.0f);
    EXPECT_TRUE(icon.isShown());
    EXPECT_EQ(unsigned(JobIcon::PF_WORK), frameOf(icon.getIconEntity()));

    // How a workplace changes its job: out, new type, in.
    icon.hide(false);
    icon.setWorkType(Game::W_REST);
    icon.show();
    // A show during the shrinking does not turn it round: the old picture first goes out
    // completely.
    EXPECT_EQ(JobIcon::DS_SHRINKING, icon.getDisplay());
    run(kPastShrink);
    // The shrinking ended about 0.1 s ago and the icon went on to grow by itself, now with the new
    // picture.
    EXPECT_EQ(JobIcon::DS_GROWING, icon.getDisplay());
    EXPECT_EQ(unsigned(JobIcon::PF_REST), frameOf(icon.getIconEntity()));
    run(kPastGrowth);
    EXPECT_TRUE(icon.isShown());
}

TEST_F(JobIconTest, AJobChangedWhileGrowingIsShownWithItsOwnPicture)
{
    JobIcon& icon = makeIcon("Icon_1");
    icon.setWorkType(Game::W_PLOUGH_FIELD);
    icon.show();
    run(0.2f);
    icon.hide(false);
    icon.setWorkType(Game::W_EAT);
    icon.show();
    // Covers the three phases that follow one another: the rest of the first growth, the shrinking
    // it held back, and the growth with the new job.
    run(kPastGrowth + kPastShrink + kPastGrowth);
    EXPECT_TRUE(icon.isShown());
    // Eating shares the rest picture, which differs from the work picture of the ploughing job, so
    // a leftover first picture would be noticed.
    EXPECT_EQ(unsigned(JobIcon::PF_REST), frameOf(icon.getIconEntity()));
}

TEST_F(JobIconTest, ThePictureFollowsTheKindOfWork)
{
    const struct
    {
        Game::WorkType type;
        JobIcon::PictureFrame frame;
    } cases[] = {
        {Game::W_REST, JobIcon::PF_REST},           {Game::W_EAT, JobIcon::PF_REST},
        {Game::W_CARE_BABY, JobIcon::PF_BABY_CARE}, {Game::W_PLOUGH_FIELD, JobIcon::PF_WORK},
        {Game::W_COOK, JobIcon::PF_WORK},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        JobIcon& icon = makeIcon("Icon_" + std::to_string(index++));
        // The node is turned and scaled beforehand so that the checks below can tell a real reset
        // from values that were never touched.
        icon.getIconNode()->yaw(Ogre::Degree(30));
        icon.getIconNode()->setScale(Ogre::Vector3(1.5f));
        icon.setWorkType(c.type);
        EXPECT_TRUE(icon.isWorkTypePending());
        // No run is needed before the checks: showing a hidden icon draws the waiting type and
        // resets the node at once.
        icon.show();
        EXPECT_EQ(unsigned(c.frame), frameOf(icon.getIconEntity())) << c.type;
        EXPECT_EQ(Ogre::Quaternion::IDENTITY, icon.getIconNode()->getOrientation()) << c.type;
        EXPECT_EQ(Ogre::Vector3::UNIT_SCALE, icon.getIconNode()->getScale()) << c.type;
        EXPECT_FALSE(icon.isWorkTypePending());
    }
}

TEST_F(JobIconTest, TheWorkersMarkCountsFreePlacesUpToFour)
{
    // The frame is the number of free places, at most four, less one: 1 of 3 leaves 2 free and
    // gives frame 1, while 0 of 6 leaves 6, counts as 4 and gives frame 3. With no free place, or
    // more workers than places as in 3 of 1, there is no mark. The enlargement depends only on
    // nobody working, so 0 of 0 is enlarged without a mark.
    const struct
    {
        int current;
        int maximum;
        bool mark;
        unsigned frame;  ///< when marked
        float iconScale; ///< of the kind picture
    } cases[] = {
        {0, 1, true, 0, JobIcon::kIdleIconScale},
        {1, 3, true, 1, 1.0f},
        {0, 4, true, 3, JobIcon::kIdleIconScale},
        {0, 6, true, 3, JobIcon::kIdleIconScale},
        {2, 2, false, 0, 1.0f},
        {0, 0, false, 0, JobIcon::kIdleIconScale},
        {3, 1, false, 0, 1.0f},
    };
    // One icon goes through all the cases, so every call also has to undo what the previous one
    // left, such as a hidden mark or an enlarged picture.
    JobIcon& icon = shownIcon("Icon_1");
    for (const auto& c : cases)
    {
        icon.setWorkerCount(c.current, c.maximum);
        // The mark is switched through its sub-entity, so the visibility of the whole entity stays
        // free for showing and hiding the icon.
        Ogre::SubEntity* mark = icon.getWorkersEntity()->getSubEntity(0);
        EXPECT_EQ(c.mark, mark->isVisible()) << c.current << " of " << c.maximum;
        if (c.mark)
        {
            EXPECT_EQ(c.frame, frameOf(icon.getWorkersEntity())) << c.current << " of " << c.maximum;
        }
        EXPECT_EQ(Ogre::Vector3(c.iconScale), icon.getIconNode()->getScale()) << c.current << " of " << c.maximum;
    }
}

TEST_F(JobIconTest, TheEnlargementWhileNobodyWorksOutlivesANewPicture)
{
    JobIcon& icon = makeIcon("Icon_1");
    icon.setWorkType(Game::W_PLOUGH_FIELD);
    icon.setWorkerCount(0, 2);
    icon.show();
    // Drawing a new picture resets the scale of its node, so the enlargement has to be applied
    // again after that; the count was set before show to catch the wrong order.
    EXPECT_EQ(Ogre::Vector3(JobIcon::kIdleIconScale), icon.getIconNode()->getScale());
    run(kPastGrowth);

    icon.hide(false);
    icon.setWorkType(Game::W_REST);
    // One worker is now present, so the enlargement must be gone when the new picture has grown
    // in.
    icon.setWorkerCount(1, 3);
    icon.show();
    run(kPastShrink + kPastGrowth);
    EXPECT_TRUE(icon.isShown());
    EXPECT_EQ(Ogre::Vector3::UNIT_SCALE, icon.getIconNode()->getScale());
}

TEST_F(JobIconTest, AModelWhosePictureCannotShowFramesIsRefusedByName)
{
    OrvalenTest::ResourceFolder folder("jobicon");
    // The kind picture is given BaseWhite, a material built into OGRE that has no pass named
    // "icon", so the icon has no place to set a frame.
    folder.write(
        "plain_jobicon.model",
        "<scene formatVersion=\"1.0\"><nodes>"
        "<node name=\"workers\"><entity name=\"jobicon_workers\" meshFile=\"misc_jobicon_workers.mesh\"/></node>"
        "<node name=\"kind\"><entity name=\"jobicon_icon\" meshFile=\"misc_jobicon_kind.mesh\">"
        "<subentities><subentity index=\"0\" materialName=\"BaseWhite\"/></subentities>"
        "</entity></node></nodes></scene>");
    SceneFiles::ModelFile model;
    model.load("plain_jobicon.model");
    Ogre::SceneNode* node = mScene->getRootSceneNode()->createChildSceneNode("Icon_1");
    // Held by a pointer of its own and not by the fixture, so that the test decides when the icon
    // is destroyed after the failure.
    std::unique_ptr<JobIcon> icon(new JobIcon(node));
    try
    {
        model.createInstance(mScene, "Icon_1", icon.get(), nullptr, Ogre::RGN_DEFAULT, node);
        // Reached only when nothing was thrown.
        FAIL() << "no error";
    }
    catch (const QOR::Exception& error)
    {
        // The message has to name both the material and the pass that is absent, so that the
        // faulty model can be found from the error alone.
        EXPECT_NE(std::string::npos, std::string(error.what()).find("BaseWhite")) << error.what();
        EXPECT_NE(std::string::npos, std::string(error.what()).find("\"icon\" pass")) << error.what();
    }
    EXPECT_EQ(nullptr, icon->getIconEntity());
    // The failed instance took the workers mark with it; the icon goes without touching it.
    icon.reset();
    // This is the icon's own material for the workers mark; it must not stay behind after a failed
    // creation.
    EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists("Icon_1num", Ogre::RGN_DEFAULT));
}

TEST_F(JobIconTest, NotAllowedToShowAnIconKeepsItsStateAndReappears)
{
    JobIcon& shown = shownIcon("Icon_1");
    JobIcon& hidden = makeIcon("Icon_2");
    for (JobIcon* icon : {&shown, &hidden})
        icon->setShown(false);
    // The display state and the permission to show are kept apart: the icon still counts as shown
    // although nothing is drawn and it cannot be picked.
    EXPECT_TRUE(shown.isShown());
    EXPECT_TRUE(undrawn(shown));
    EXPECT_FALSE(shown.isPickable());

    // A job that comes meanwhile grows in unseen.
    hidden.setWorkType(Game::W_REST);
    hidden.show();
    run(kPastGrowth);
    EXPECT_TRUE(hidden.isShown());
    EXPECT_TRUE(undrawn(hidden));

    for (JobIcon* icon : {&shown, &hidden})
    {
        // Takes effect at once; no time is run before the checks.
        icon->setShown(true);
        EXPECT_TRUE(icon->isShown());
        EXPECT_TRUE(drawn(*icon));
        EXPECT_TRUE(icon->isPickable());
    }
}

TEST_F(JobIconTest, AnIdleIconSleepsOutOfTheHubAndEveryRequestWakesIt)
{
    // One request to a shown, sleeping icon, and the test for what it must have caused.
    struct Case
    {
        const char* what;
        std::function<void(JobIcon&)> request;
        float seconds;                      ///< run after the request
        std::function<bool(JobIcon&)> done; ///< what the request did by then
    };
    const std::vector<Case> cases = {
        {"a hide shrinks it out", [](JobIcon& icon) { icon.hide(false); }, kPastShrink,
         [](JobIcon& icon) { return icon.getDisplay() == JobIcon::DS_HIDDEN; }},
        {"a hidden icon given a job grows in",
         [this](JobIcon& icon) {
             icon.hide(true);
             // Lets the hidden icon fall asleep first, so that it is the new work type that has to
             // wake it.
             run(0.1f);
             EXPECT_FALSE(mHub.isAnimableAwake(&icon));
             icon.setWorkType(Game::W_REST);
         },
         kPastGrowth, [](JobIcon& icon) { return icon.isShown(); }},
        {"a hidden icon shown grows in",
         [this](JobIcon& icon) {
             icon.hide(true);
             run(0.1f);
             // No new work type is given here: show alone has to wake the icon and bring it back.
             icon.show();
         },
         kPastGrowth, [](JobIcon& icon) { return icon.isShown(); }},
        {"a spinning icon turns", [](JobIcon& icon) { icon.startSpinning(); }, 0.5f,
         [](JobIcon& icon) {
             return !icon.getIconNode()->getOrientation().equals(Ogre::Quaternion::IDENTITY, Ogre::Degree(1.0f));
         }},
        {"a shown icon given a new job keeps its picture and waits",
         [](JobIcon& icon) { icon.setWorkType(Game::W_REST); }, 0.5f,
         [](JobIcon& icon) { return icon.isShown() && frameOf(icon.getIconEntity()) == unsigned(JobIcon::PF_WORK); }},
    };
    int serial = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        JobIcon& icon = shownIcon("Icon_" + std::to_string(++serial));
        run(0.1f);
        // The icon must be asleep before the request; otherwise the case would not show that the
        // request wakes it.
        EXPECT_FALSE(mHub.isAnimableAwake(&icon)) << "grown in, it has nothing to do";
        c.request(icon);
        run(c.seconds);
        EXPECT_TRUE(c.done(icon));
        // Needed for the spinning case, which would go on turning; in the other cases the call
        // must not disturb the icon's rest.
        icon.stopSpinning();
        run(0.1f);
        // Includes the shown icon whose new type is still waiting: a pending type alone must not
        // keep it awake.
        EXPECT_FALSE(mHub.isAnimableAwake(&icon)) << "done, it sleeps again";
    }
}

TEST_F(JobIconTest, SpinningTurnsOnlyTheKindPicture)
{
    JobIcon& icon = shownIcon("Icon_1");
    // Gives the root a turn of its own, so that a spin applied to it or a reset of it would show
    // up in the comparison below.
    icon.getRootNode()->yaw(Ogre::Degree(-90));
    const Ogre::Quaternion root = icon.getOrientation();
    Ogre::SceneNode* workersNode = icon.getWorkersEntity()->getParentSceneNode();
    const Ogre::Quaternion workers = workersNode->getOrientation();

    icon.startSpinning();
    run(0.5f, 0.1f);
    icon.stopSpinning();
    // Time goes on after the stop. The angle must still be that of the first half second, not of a
    // whole one.
    run(0.5f, 0.1f);

    Ogre::Radian angle;
    Ogre::Vector3 axis;
    icon.getIconNode()->getOrientation().ToAngleAxis(angle, axis);
    EXPECT_NEAR(JobIcon::kSpinDegreesPerSecond * 0.5f, angle.valueDegrees(), 0.01f);
    // The same rotation can be read as an axis pointing up or down, so only the line of the axis
    // is checked, not the direction of the spin.
    EXPECT_NEAR(1.0f, std::abs(axis.y), 1e-4f);
    EXPECT_TRUE(root.equals(icon.getOrientation(), Ogre::Degree(0.01f)));
    EXPECT_TRUE(workers.equals(workersNode->getOrientation(), Ogre::Degree(0.01f)));
}

TEST_F(JobIconTest, EveryIconDrawsWithMaterialsOfItsOwn)
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    JobIcon* first = &makeIcon("Icon_1");
    JobIcon& second = makeIcon("Icon_2");
    EXPECT_EQ("Icon_1num", first->getWorkersEntity()->getSubEntity(0)->getMaterialName());
    EXPECT_EQ("Icon_1icon", first->getIconEntity()->getSubEntity(0)->getMaterialName());
    EXPECT_EQ("Icon_2num", second.getWorkersEntity()->getSubEntity(0)->getMaterialName());
    EXPECT_EQ("Icon_2icon", second.getIconEntity()->getSubEntity(0)->getMaterialName());

    // 0 of 4 gives frame 3 and 0 of 1 gives frame 0. With a shared material the second call would
    // overwrite the frame of the first icon.
    first->setWorkerCount(0, 4);
    second.setWorkerCount(0, 1);
    first->setWorkType(Game::W_REST);
    first->show();
    second.setWorkType(Game::W_CARE_BABY);
    second.show();
    EXPECT_EQ(3u, frameOf(first->getWorkersEntity()));
    EXPECT_EQ(0u, frameOf(second.getWorkersEntity()));
    EXPECT_EQ(unsigned(JobIcon::PF_REST), frameOf(first->getIconEntity()));
    EXPECT_EQ(unsigned(JobIcon::PF_BABY_CARE), frameOf(second.getIconEntity()));

    // The icon takes its materials and entities with it; the originals stay.
    Ogre::SceneNode* firstNode = first->getRootNode();
    // Destroys the first icon, so its pointer must not be used from here on; the node was fetched
    // before for that reason.
    mIcons.erase(mIcons.begin());
    for (const char* name : {"Icon_1num", "Icon_1icon"})
        EXPECT_FALSE(materials.resourceExists(name, Ogre::RGN_DEFAULT)) << name;
    for (const char* name : {"Icon_2num", "Icon_2icon", "misc_jobicon_workers", "misc_jobicon_kind"})
        EXPECT_TRUE(materials.resourceExists(name, Ogre::RGN_DEFAULT)) << name;
    EXPECT_FALSE(mScene->hasEntity("Icon_1jobicon_workers"));
    EXPECT_FALSE(mScene->hasEntity("Icon_1jobicon_icon"));
    EXPECT_EQ(0, visibleObjects(firstNode).second);
}

TEST_F(JobIconTest, PlacingMovesTheNodeAndTheBoxAndPicksAlongIt)
{
    JobIcon& icon = shownIcon("Icon_1");
    const Ogre::Vector3 place(10.0f, 2.0f, -4.0f);
    icon.setPosition(place);
    icon.setOrientation(Ogre::Quaternion(Ogre::Degree(45), Ogre::Vector3::UNIT_Y));
    EXPECT_EQ(place, icon.getPosition());
    EXPECT_EQ(place, icon.getOcclusionBox().getCentre());
    EXPECT_TRUE(
        Ogre::Quaternion(Ogre::Degree(45), Ogre::Vector3::UNIT_Y).equals(icon.getOrientation(), Ogre::Degree(0.01f)));
    // Brings the derived transforms and bounds of the scene graph up to date by hand, since the
    // rays are tested right after the move.
    mScene->getRootSceneNode()->_update(true, false);
    const Ogre::Vector3 above(place.x, place.y + 20.0f, place.z);
    EXPECT_TRUE(icon.intersects(Ogre::Ray(above, Ogre::Vector3::NEGATIVE_UNIT_Y)));
    // Shifted by 5 along x, the same downward ray has to miss, so the icon is not picked over an
    // overly large area.
    EXPECT_FALSE(icon.intersects(Ogre::Ray(above + Ogre::Vector3(5, 0, 0), Ogre::Vector3::NEGATIVE_UNIT_Y)));
}

} // namespace

namespace
{

/// A wall between the camera and the icons.
class Wall : public Game::Occluder
{
public:
    // The box reaches from -3 to 3 in x, from -2 to 4 in y and from 9 to 11 in z.
    Wall()
    {
        box.setCentre(Ogre::Vector3(0, 1, 10));
        box.setHalfSizes(Ogre::Vector3(3, 3, 1));
    }
    // Hands out the wall's own member, so the pointer is good only as long as the wall exists.
    const OBB* getOcclusionBox() override { return &box; }
    OBB box;
};

/// The scene's camera looking at the origin over the wall, which the
/// occlusion drawing knows.
struct BehindTheWall
{
    explicit BehindTheWall(Ogre::SceneManager* scene) : host(scene)
    {
        Ogre::Camera* camera = scene->createCamera("OcclusionCamera");
        // The line of sight from here to (0, 1, 0) drops to y = 4 at z = 10 and to 3.7 at z = 9,
        // so it passes through the upper edge of the wall. Moving the camera or the wall can
        // easily lose this overlap.
        Ogre::SceneNode* eye = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 10, 30));
        eye->attachObject(camera);
        eye->lookAt(Ogre::Vector3(0, 1, 0), Ogre::Node::TS_WORLD);
        occlusion.setCamera(camera);
        occlusion.addOccluder(&wall);
    }
    // Declared before the manager, so it is constructed first and destroyed after it.
    OrvalenTest::PresentTestHost host;
    Game::OcclusionManager occlusion;
    Wall wall;
};

} // namespace

TEST_F(JobIconTest, TakesPartInTheOcclusionDrawingWhileAllowedToShow)
{
    // Set up before the icon, which nobody adds by hand: it has to enter the occlusion drawing by
    // itself.
    BehindTheWall view(mScene);
    Game::OcclusionManager& occlusion = view.occlusion;

    JobIcon& icon = shownIcon("Icon_1");
    icon.setPosition(Ogre::Vector3(0, 1, 0));
    EXPECT_TRUE(icon.isInOcclusion());
    occlusion.update(0.0f, true);
    EXPECT_TRUE(icon.isOccluded());
    // One clone for the workers mark and one for the kind picture.
    EXPECT_EQ(2u, icon.getClonedMaterials().size());

    // Not allowed to show: the icon leaves the drawing and no later test touches it.
    icon.setShown(false);
    EXPECT_FALSE(icon.isInOcclusion());
    // Far to the side: the line of sight passes the wall at about x = 25, well outside its edge at
    // 3. A test that reached the icon would now find it free.
    icon.setPosition(Ogre::Vector3(40, 1, 0));
    occlusion.update(0.0f, true);
    // The old answer is still there, which proves that the update left the icon alone.
    EXPECT_TRUE(icon.isOccluded());

    icon.setShown(true);
    EXPECT_TRUE(icon.isInOcclusion());
    occlusion.update(0.0f, true);
    EXPECT_FALSE(icon.isOccluded());
    // Once the icon is free again the clones are given up.
    EXPECT_TRUE(icon.getClonedMaterials().empty());

    // An icon destroyed while listed leaves the manager: the next test must not reach it.
    icon.setPosition(Ogre::Vector3(0, 1, 0));
    mIcons.clear();
    // There is nothing to compare here; the check is that the update gets through without using
    // the destroyed icon.
    occlusion.update(0.0f, true);
}

namespace
{

TEST_F(JobIconTest, APictureChangedBehindSomethingIsStillShownWhenItComesOutAgain)
{
    BehindTheWall view(mScene);
    Game::OcclusionManager& occlusion = view.occlusion;

    JobIcon& icon = shownIcon("Icon_1", Game::W_PLOUGH_FIELD);
    icon.setPosition(Ogre::Vector3(0, 1, 0));
    occlusion.update(0.0f, true);
    // Fatal, because the picture must change while the icon is drawn as occluded; otherwise the
    // case would prove nothing.
    ASSERT_TRUE(icon.isOccluded());

    // The workplace changes its job while the icon stands behind the wall.
    icon.hide(false);
    icon.setWorkType(Game::W_REST);
    icon.show();
    // The icon stays behind the wall through the shrinking and the new growth, so the frame is
    // changed during the occluded drawing.
    run(kPastShrink + kPastGrowth);
    ASSERT_TRUE(icon.isShown());
    EXPECT_EQ(unsigned(JobIcon::PF_REST), frameOf(icon.getIconEntity()));

    // The wall goes instead of the icon, so nothing but the occlusion changes between the two
    // frame checks.
    occlusion.removeOccluder(&view.wall);
    occlusion.update(0.0f, true);
    ASSERT_FALSE(icon.isOccluded());
    // Coming out swaps the materials again, and the work picture from before the wall must not
    // return with them.
    EXPECT_EQ(unsigned(JobIcon::PF_REST), frameOf(icon.getIconEntity()));
}

} // namespace
