#pragma once

#include "game/work/PickableRegistry.h"

namespace AnimalTest
{

/// Picking that keeps nothing, for tests whose animals are never picked.
class NoPicking : public Game::PickableRegistry
{
public:
    void addPickable(Game::ActiveEntity*, int) override {}
    void removePickable(Game::ActiveEntity*) override {}
    void notifyWorkplaceRemoved(Game::Workplace*) override {}
    void clearHover(Game::ActiveEntity*) override {}
    void notifyPropRemoved(Game::Prop*) override {}
    Game::Worker* getSelectedWorker() const override { return nullptr; }
    void deselectWorker() override {}
};

} // namespace AnimalTest
