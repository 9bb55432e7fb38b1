/*
 * Checks what an owner gets from the listener interface when it overrides only the required
 * methods: asking it for a worker assignment throws an exception that names its origin, and
 * deleting it through an interface pointer runs the derived destructor.
 */
#include "game/entity/WorkplaceListener.h"
#include "qor/QorException.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

/// An owner that takes no workers: only what it must implement.
class Bystander : public Game::WorkplaceListener
{
public:
    ~Bystander() override { ++sDeleted; }
    void onWorkerArrived(Game::Job*, Game::Worker*) override {}
    Game::Job* onJobFinished(Game::Job*) override { return nullptr; }
    static inline int sDeleted = 0;
};

} // namespace

TEST(WorkplaceListener, AnOwnerThatTakesNoWorkersRefusesToMakeAnAssignment)
{
    Bystander owner;
    try
    {
        owner.createWorkerAssignment();
        FAIL() << "no exception";
    }
    catch (const QOR::Exception& e)
    {
        EXPECT_EQ(std::string(e.what()).find("WorkerListener::createWorkerAssignment() not applicable"), 0u)
            << e.what();
        EXPECT_EQ(e.getFile(), "WorkplaceListener");
        EXPECT_EQ(e.getLine(), 61);
    }
}

TEST(WorkplaceListener, AnOwnerHeldThroughTheInterfaceIsDeletedWhole)
{
    // The counter is static and the other test's owner also adds to it on leaving scope, so
    // counting starts again here.
    Bystander::sDeleted = 0;
    std::unique_ptr<Game::WorkplaceListener> owner(new Bystander);
    owner.reset();
    EXPECT_EQ(Bystander::sDeleted, 1);
}
