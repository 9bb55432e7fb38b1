/*
 * Shows earth being turned on one field row, strip by strip, and supplies the activities that do
 * the turning. The row is given its field and index, then build hangs one node per block under the
 * field's node. Progress reports fade a strip in through a material clone, and finishing puts the
 * mesh's own material back. Nodes, strips and clones go with their block when the row is deleted.
 */
#include "game/content/FieldTilthRow.h"

#include "game/content/Field.h"
#include "game/content/FieldLayout.h"
#include "game/content/TileContentFactory.h"
#include "game/present/MaterialClonePool.h"
#include "game/work/Activity.h"
#include "qor/QorAssert.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

namespace Game
{

// The gap between blocks 3 and 4 is 2.2, about twice the others. The work spots follow
// FieldLayout's even 1.6 grid instead, so a strip's x is not its activity's x.
const float FieldTilthRow::kBlockX[FieldTilthRow::kBlocks] = {-4.4f, -3.3f, -2.2f, -1.1f, 1.1f, 2.2f, 3.4f, 4.4f};

// --- TilthBlock -------------------------------------------------------------

TilthBlock::~TilthBlock()
{
    Ogre::SceneManager* scene = mpNode ? mpNode->getCreator() : nullptr;
    if (mpEntity)
    {
        if (mpEntity->getParentSceneNode())
            mpEntity->detachFromParent();
        mpEntity->_getManager()->destroyEntity(mpEntity);
    }
    if (mpNode)
        scene->destroySceneNode(mpNode);
    // The clone goes back only after the entity wearing it is destroyed, so that the next taker
    // does not share it with this strip.
    if (!mClone)
        return;
    // The next strip whose earth is turned wears the clone again.
    if (TileContentFactory* factory = TileContentFactory::singlePtr())
        factory->getTilthClones().giveBack(mClone);
    else
        Ogre::MaterialManager::getSingleton().remove(mClone);
}

Ogre::Entity* TilthBlock::ensureEntity()
{
    if (!mpEntity)
    {
        QOR_ASSERT(mpNode != NULL);
        mpEntity = TileContentFactory::single().createFieldRow();
        mpNode->attachObject(mpEntity);
    }
    return mpEntity;
}

void TilthBlock::rememberOriginal()
{
    // Must run before the clone is put on the entity, or the clone would be taken for the mesh's
    // own material and finish would leave the strip transparent.
    if (!mOrigMat)
        mOrigMat = ensureEntity()->getSubEntity(0)->getMaterial();
}

void TilthBlock::setProgress(float progress)
{
    mProgress = progress;
    Ogre::Entity* entity = ensureEntity();
    rememberOriginal();
    if (!mClone)
    {
        mClone = TileContentFactory::single().getTilthClones().take(entity->getSubEntity(0)->getMaterial());
        // The strip fades in over the ground: the clone blends by its alpha.
        mClone->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
        // A half-transparent strip must not write depth, or it could hide things drawn after it
        // that should show through.
        mClone->setDepthWriteEnabled(false);
        entity->setMaterial(mClone);
        // The clone is the block's alone until it goes: its passes stay.
        for (unsigned short t = 0; t < mClone->getNumTechniques(); ++t)
        {
            Ogre::Technique* technique = mClone->getTechnique(t);
            for (unsigned short p = 0; p < technique->getNumPasses(); ++p)
                mClonePasses.push_back(technique->getPass(p));
        }
    }
    // The strip keeps its colour; only its opacity follows the work.
    for (Ogre::Pass* pass : mClonePasses)
    {
        // At progress 0.5 the alpha becomes 0.8 x 0.5 = 0.4; it is set from the progress, not
        // accumulated, so repeated reports do no harm.
        Ogre::ColourValue colour = pass->getDiffuse();
        colour.a = kMaxProgressOpacity * progress;
        pass->setDiffuse(colour);
    }
}

void TilthBlock::finish()
{
    mDone = true;
    // A block may finish before any progress was reported (a very short
    // activity): the strip is made here and its own material remembered.
    rememberOriginal();
    QOR_ASSERT(mOrigMat);
    ensureEntity()->setMaterial(mOrigMat);
}

// --- FieldTilthRow ----------------------------------------------------------

FieldTilthRow::FieldTilthRow()
{
    for (int i = 0; i < kBlocks; ++i)
        mBlocks.push_back(new TilthBlock);
}

FieldTilthRow::~FieldTilthRow()
{
    for (TilthBlock* block : mBlocks)
        delete block;
    mBlocks.clear();
}

void FieldTilthRow::build()
{
    QOR_ASSERT(mpField != NULL);
    QOR_ASSERT(mRowIdx != -1);
    Ogre::SceneNode* fieldNode = mpField->getNode();
    QOR_ASSERT(fieldNode != NULL);
    for (int i = 0; i < kBlocks; ++i)
    {
        TilthBlock& block = *mBlocks[i];
        if (block.getNode())
            continue;
        // Ten names per row keep the eight blocks apart: block 3 of row 1 ends in "row13".
        const std::string name = fieldNode->getName() + "row" + std::to_string(i + 10 * mRowIdx);
        block.setNode(fieldNode->createChildSceneNode(name, Ogre::Vector3(kBlockX[i], 0, FieldLayout::rowZ(mRowIdx))));
        if (block.isDone())
            block.ensureEntity();
    }
}

void FieldTilthRow::addActivities(Job* job, bool build)
{
    QOR_ASSERT(mpField != NULL);
    const std::string type = build ? "field_build" : "field_plough";
    std::vector<std::pair<int, Activity*>> activities;
    for (int b = 0; b < kBlocks; ++b)
        activities.emplace_back(b, FieldLayout::makeBlockActivity(type, mpField->getNode(), mRowIdx, b));
    FieldLayout::addHalfRows(job, activities);
}

void FieldTilthRow::setBlockProgress(float progress, int block)
{
    getBlock(block).setProgress(progress);
}

void FieldTilthRow::finishBlock(int block)
{
    getBlock(block).finish();
}

void FieldTilthRow::resetUnfinished()
{
    for (TilthBlock* block : mBlocks)
    {
        // Blocks at zero are skipped because setProgress would make a strip and take a clone just
        // to show nothing.
        if (!block->isDone() && block->getProgress() > 0.0f)
            block->setProgress(0.0f);
    }
}

TilthBlock& FieldTilthRow::getBlock(int block) const
{
    QOR_ASSERT(block >= 0 && block < kBlocks);
    return *mBlocks[block];
}

} // namespace Game
