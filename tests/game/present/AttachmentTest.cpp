/*
 * Checks how named points are read from a file and used to hang objects on bones, and how a list
 * of hung objects is shown, hidden, scaled and taken one by one. The attachment tests write small
 * XML files into the scene's folder, load them into a set and compare the converted points or the
 * exact error text. The tag point tests hang five objects on one body and describe their
 * visibility as a string of ones and zeros in list order. A counting listener shows which calls
 * notify and whether the listener list may change during a notification.
 */
#include "game/present/AttachmentSet.h"
#include "game/present/TagPoints.h"
#include "tests/game/present/PresentFixture.h"
#include "tests/support/AssertCapture.h"

#include <OgreTagPoint.h>

namespace
{
using Ogre::Quaternion;
using Ogre::Vector3;

// Orientations pass through degrees, an axis and a quaternion in floating point, so they are
// compared within a small angle.
const Ogre::Degree kAngleTolerance(0.1f);

// Each entry covers a special case: two points share the name "grip", the third uses another
// element name, has its rotation before its position and gives a turn of 45 degrees about an axis
// of length zero.
const char* const kPoints = "<attachments>\n"
                            "  <point name=\"grip\" bone=\"Biped R Hand\"><position x=\"1\" y=\"2\" z=\"3\"/>"
                            "<rotation x=\"0\" y=\"0\" z=\"1\" angle=\"90\"/></point>\n"
                            "  <point name=\"grip\" bone=\"Biped L Hand\"><position x=\"9\" y=\"9\" z=\"9\"/>"
                            "<rotation x=\"1\" y=\"0\" z=\"0\" angle=\"0\"/></point>\n"
                            "  <other name=\"hat\" bone=\"Biped Head\"><rotation x=\"0\" y=\"0\" z=\"0\" angle=\"45\"/>"
                            "<position x=\"0\" y=\"0\" z=\"0.25\"/></other>\n"
                            "</attachments>\n";

class AttachmentSetTest : public PresentScene
{
protected:
    void SetUp() override
    {
        PresentScene::SetUp();
        mBody = createBody("Holder");
        mTool = mScene->createEntity("Held", "tool_hoe.mesh");
        mFolder->write("holder.attachments", kPoints);
    }

    Ogre::Entity* mBody = nullptr;
    Ogre::Entity* mTool = nullptr;
};

TEST_F(AttachmentSetTest, PointsComeFromTheZUpFileInFileOrder)
{
    Game::AttachmentSet set(mBody);
    set.load("holder.attachments");
    ASSERT_EQ(set.getAttachments().size(), 3u);
    const Game::Attachment& grip = set.getAttachments()[0];
    EXPECT_EQ(grip.name, "grip");
    EXPECT_EQ(grip.bone, "Biped R Hand");
    // The file's z is up and the engine's y is, so (x, y, z) becomes (x, z, -y): (1, 2, 3) turns
    // into (1, 3, -2).
    EXPECT_TRUE(grip.position.positionEquals(Vector3(1, 3, -2)));
    // A turn about the file's up axis is a turn about the engine's up axis.
    EXPECT_TRUE(grip.orientation.equals(Quaternion(Ogre::Degree(90), Vector3::UNIT_Y), kAngleTolerance))
        << grip.orientation;
    // Any element of the root is a point; a turn about no axis is none.
    EXPECT_EQ(set.getAttachments()[2].name, "hat");
    EXPECT_EQ(set.getAttachments()[2].orientation, Quaternion::IDENTITY);

    // Loading adds to the set and does not replace it, even when the file is the same: 3 + 3 = 6
    // points.
    set.load("holder.attachments");
    EXPECT_EQ(set.getAttachments().size(), 6u);
}

TEST_F(AttachmentSetTest, AttachingChoosesTheOrientation)
{
    Game::AttachmentSet set(mBody);
    set.load("holder.attachments");
    const Quaternion stored(Ogre::Degree(90), Vector3::UNIT_Y);
    const Quaternion given(Ogre::Degree(30), Vector3::UNIT_X);
    struct Case
    {
        bool useStored;
        Quaternion orientation;
        Quaternion expected;
    };
    // The stored turn is used only when it is asked for and the caller passes identity. Any other
    // orientation given takes its place, and without the flag the object gets no turn at all, even
    // if one was passed.
    const Case cases[] = {
        {true, Quaternion::IDENTITY, stored},
        {true, given, given},
        {false, given, Quaternion::IDENTITY},
    };
    for (const Case& c : cases)
    {
        Ogre::TagPoint* tag = set.attach("grip", mTool, c.useStored, c.orientation);
        ASSERT_TRUE(tag);
        // The first point of the name wins.
        EXPECT_EQ(tag->getParent()->getName(), "Biped R Hand");
        EXPECT_TRUE(tag->getPosition().positionEquals(Vector3(1, 3, -2)));
        EXPECT_TRUE(tag->getOrientation().equals(c.expected, kAngleTolerance));
        // The tool has to come off before the next case, because the engine refuses to attach an
        // object that is already attached.
        set.detach(mTool);
        EXPECT_FALSE(mTool->isAttached());
    }
    // An unknown name is an ordinary result, not an error: the caller gets null and the object
    // stays free.
    EXPECT_EQ(set.attach("nothing", mTool, true, Quaternion::IDENTITY), nullptr);
    EXPECT_FALSE(mTool->isAttached());
}

TEST_F(AttachmentSetTest, BadFilesNameTheFileAndTheElement)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // Order matters where a case breaks several rules: the first one also lacks coordinates and
    // names an unknown bone, yet the missing name is reported. The axis of 1e30 is made of finite
    // numbers, but its squared length, about 2e60, overflows single precision, so it could not be
    // normalised.
    const Case cases[] = {
        {"<a><p bone=\"B\"><position/><rotation/></p></a>",
         "No \"name\" attribute in the attachment file bad.attachments, element <p> on line 1"},
        {"<a>\n<p name=\"n\"><position/><rotation/></p></a>",
         "No \"bone\" attribute in the attachment file bad.attachments, element <p> on line 2"},
        {"<a><p name=\"n\" bone=\"Biped Head\"><rotation/></p></a>",
         "No <position> element in the attachment file bad.attachments, element <p> on line 1"},
        {"<a><p name=\"n\" bone=\"Biped Head\"><position x=\"0\" y=\"0\" z=\"0\"/></p></a>",
         "No <rotation> element in the attachment file bad.attachments, element <p> on line 1"},
        // A coordinate that is missing or no number is never read as 0.
        {"<a><p name=\"n\" bone=\"Biped Head\"><position x=\"1\" z=\"0\"/><rotation x=\"0\" y=\"0\" z=\"1\" "
         "angle=\"0\"/></p></a>",
         "No \"y\" attribute in the attachment file bad.attachments, element <position> on line 1"},
        {"<a><p name=\"n\" bone=\"Biped Head\"><position x=\"nan\" y=\"0\" z=\"0\"/><rotation x=\"0\" y=\"0\" "
         "z=\"1\" angle=\"0\"/></p></a>",
         "The attribute \"x\" = \"nan\" is not a finite number in bad.attachments, element <position> on line 1"},
        {"<a><p name=\"n\" bone=\"Biped Head\"><position x=\"0\" y=\"0\" z=\"0\"/><rotation x=\"0\" y=\"0\" "
         "z=\"1\" angle=\"right\"/></p></a>",
         "The attribute \"angle\" = \"right\" is not a finite number in bad.attachments, element <rotation> on line 1"},
        {"<a><p name=\"n\" bone=\"Biped Head\"><position x=\"0\" y=\"0\" z=\"0\"/><rotation x=\"1e30\" y=\"1e30\" "
         "z=\"0\" angle=\"45\"/></p></a>",
         "A rotation axis too long to turn about in bad.attachments, element <rotation> on line 1"},
        {"<a><p name=\"n\" bone=\"Biped Head\"><position x=\"1e6\" y=\"0\" z=\"0\"/><rotation x=\"0\" y=\"0\" "
         "z=\"1\" angle=\"0\"/></p></a>",
         "A point farther than 100 m from its bone in the attachment file bad.attachments, element <position> on line "
         "1"},
        // A bone the skeleton lacks would fail only when something is hung there.
        {"<a><p name=\"n\" bone=\"Biped Tail\"><position x=\"0\" y=\"0\" z=\"0\"/><rotation x=\"0\" y=\"0\" "
         "z=\"1\" angle=\"0\"/></p></a>",
         "The skeleton has no bone \"Biped Tail\" named in the attachment file bad.attachments, element <p> on line 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        mFolder->write("bad.attachments", c.text);
        Game::AttachmentSet set(mBody);
        // Three good points are loaded first, so the size check below shows that a failing load
        // leaves the earlier contents as they were.
        set.load("holder.attachments");
        EXPECT_EQ(OrvalenTest::qorMessage([&] { set.load("bad.attachments"); }), c.message);
        EXPECT_EQ(set.getAttachments().size(), 3u); // nothing of the bad file
    }
    Game::AttachmentSet set(mBody);
    // Only the first 41 characters, up to the end of the file name, are compared; whatever follows
    // them in the message is left open.
    EXPECT_EQ(OrvalenTest::qorMessage([&] { set.load("gone.attachments"); }).substr(0, 41),
              "Can't open the XML file: gone.attachments");
}

/// Counts notices; may remove a listener (itself or another) while it is told.
class TagListener : public Game::TagPointsListener
{
public:
    int calls = 0;
    // Both pointers belong together: toRemove is read only when removeFrom is set.
    Game::TagPoints* removeFrom = nullptr;
    Game::TagPointsListener* toRemove = nullptr;

    void onTagPointsChanged(Game::TagPoints*) override
    {
        // Counts before removing anything, so a listener that takes itself off still records the
        // call that made it leave.
        ++calls;
        if (removeFrom)
            removeFrom->removeListener(toRemove);
    }
};

class TagPointsTest : public PresentScene
{
protected:
    void SetUp() override
    {
        PresentScene::SetUp();
        Ogre::Entity* tree = createBody("Tree");
        // Each object hangs on its own bone, so the position handed back by takeVisible can tell
        // which one was taken.
        const char* const bones[] = {"Biped R Hand", "Biped L Hand", "Biped Head", "Biped R Thigh", "Biped L Thigh"};
        for (const char* bone : bones)
        {
            Ogre::Entity* fruit = mScene->createEntity("fruit" + std::to_string(mFruits.size()), "tool_basket.mesh");
            Ogre::TagPoint* tag = tree->attachObjectToBone(bone, fruit);
            mFruits.push_back(fruit);
            mTags.push_back(tag);
            // The three lists are filled in step, so index i means the same object in each of them
            // and in the strings the tests compare.
            mPoints.addEntity(fruit, tag);
        }
        // Registered after the filling, so the counter starts at 0 whatever the filling may
        // report.
        mPoints.addListener(&mListener);
    }

    std::string shown() const
    {
        std::string text;
        for (Ogre::Entity* fruit : mFruits)
            text += fruit->getVisible() ? '1' : '0';
        return text;
    }
    // Sets the flags on the objects directly, so no listener is told. The pattern needs one
    // character for each object.
    void show(const std::string& pattern)
    {
        for (size_t i = 0; i < mFruits.size(); ++i)
            mFruits[i]->setVisible(pattern[i] == '1');
    }

    std::vector<Ogre::Entity*> mFruits;
    std::vector<Ogre::TagPoint*> mTags;
    Game::TagPoints mPoints;
    TagListener mListener;
};

TEST_F(TagPointsTest, ShowingAFractionShowsFromTheFirstAndLeavesTheRest)
{
    struct Case
    {
        float fraction;
        const char* before;
        unsigned count;
        const char* after;
    };
    // Object i is shown when i / 5 lies below the fraction, so 0 shows none and anything above 0.8
    // shows all. The returned count covers only those: the first case returns 3 although 4 are
    // visible afterwards.
    const Case cases[] = {
        {0.5f, "00010", 3, "11110"}, // 0, 0.2 and 0.4 are below 0.5; 3 and 4 keep theirs
        {0.0f, "01010", 0, "01010"},
        {0.2f, "00000", 2, "11000"}, // 1/5 in double precision lies below the float 0.2
        {1.5f, "00000", 5, "11111"},
    };
    int calls = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fraction);
        show(c.before);
        EXPECT_EQ(mPoints.showFraction(c.fraction), c.count);
        EXPECT_EQ(shown(), c.after);
        EXPECT_EQ(mListener.calls, ++calls); // told every time, also when nothing changed
    }
}

TEST_F(TagPointsTest, ShowingTheFirstHidesTheRestAndTakingGoesInOrder)
{
    show("11111");
    // Unlike showing a fraction, this also hides everything after the count. A count beyond the
    // list is cut to its size, so 9 gives 5.
    EXPECT_EQ(mPoints.showFirst(2), 2u);
    EXPECT_EQ(shown(), "11000");
    EXPECT_EQ(mPoints.showFirst(9), 5u);
    EXPECT_EQ(shown(), "11111");
    mPoints.showFirst(2);
    // The calls above have already notified, so later calls are counted from here.
    const int told = mListener.calls;

    Vector3 where;
    // Taking hides the first visible object and hands back where it was, so repeated calls go
    // through the list in order.
    ASSERT_TRUE(mPoints.takeVisible(where));
    EXPECT_TRUE(where.positionEquals(mTags[0]->_getDerivedPosition()));
    EXPECT_EQ(shown(), "01000");
    ASSERT_TRUE(mPoints.takeVisible(where));
    EXPECT_TRUE(where.positionEquals(mTags[1]->_getDerivedPosition()));
    where = Vector3(7, 7, 7);
    // With nothing left to take, the output keeps its old value and nobody is told: the two
    // successful calls account for the two notices below.
    EXPECT_FALSE(mPoints.takeVisible(where));
    EXPECT_EQ(where, Vector3(7, 7, 7));
    EXPECT_EQ(mListener.calls, told + 2);
}

TEST_F(TagPointsTest, ScaleGoesToFlaggedFruitOnly)
{
    // Only objects visible at the time of the call are scaled; the hidden second one keeps its
    // unit scale. The material, in contrast, comes from the first object in the list.
    show("10100");
    mPoints.setScale(2, 3, 4);
    EXPECT_EQ(mTags[0]->getScale(), Vector3(2, 3, 4));
    EXPECT_EQ(mTags[1]->getScale(), Vector3::UNIT_SCALE);
    EXPECT_EQ(mTags[2]->getScale(), Vector3(2, 3, 4));
    EXPECT_EQ(mPoints.getMaterial(), mFruits[0]->getSubEntity(0)->getMaterial());
}

TEST_F(TagPointsTest, ListenersMayLeaveWhileTheyAreTold)
{
    // Listeners are told in the order they were added: the fixture's own, then second, then third.
    // Both locals are off the list by the end of the first notification, before they go out of
    // scope.
    TagListener second;
    TagListener third;
    mPoints.addListener(&second);
    mPoints.addListener(&third);
    // The first listener takes the third off the list before its turn.
    mListener.removeFrom = &mPoints;
    mListener.toRemove = &third;
    second.removeFrom = &mPoints;
    second.toRemove = &second;

    mPoints.showFirst(1);
    EXPECT_EQ(mListener.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(third.calls, 0);
    // The first listener asks again for the third to be removed, so removing one that is no longer
    // on the list must be accepted.
    mPoints.showFirst(1);
    EXPECT_EQ(mListener.calls, 2);
    EXPECT_EQ(second.calls, 1);
}

TEST_F(TagPointsTest, AnEmptyListShowsNothingButStillTells)
{
    // Clearing drops the objects but keeps the listeners and does not notify: the two notices
    // counted below come from the two show calls.
    mPoints.clear();
    EXPECT_EQ(mPoints.getSize(), 0u);
    EXPECT_EQ(mPoints.showFirst(3), 0u);
    EXPECT_EQ(mPoints.showFraction(1.0f), 0u);
    EXPECT_EQ(mListener.calls, 2);
    Vector3 where;
    EXPECT_FALSE(mPoints.takeVisible(where));
    // The material is read from the first entry, so asking an empty list for it breaks a
    // precondition and asserts, whereas the other calls just report nothing.
    EXPECT_ASSERTION(mPoints.getMaterial(), "!mTagEntityPairs.empty()");
    EXPECT_EQ(shown(), "11111"); // clearing hid nothing
}

} // namespace
