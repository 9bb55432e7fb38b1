#include "game/core/QuadTree.h"

#include "game/core/FaceHint.h"
#include "game/core/TerrainFace.h"
#include "qor/QorAssert.h"

#include <OgreMath.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Game
{

Node::Node() : leaf(false), sons{nullptr, nullptr, nullptr, nullptr} {}

Node::~Node()
{
    for (Node*& son : sons)
    {
        delete son;
        son = nullptr;
    }
}

QuadTree::QuadTree() : mpRoot(nullptr) {}

QuadTree::~QuadTree()
{
    delete mpRoot;
}

void QuadTree::build(const Ogre::AxisAlignedBox& terrainBox, const std::vector<TerrainFace*>& faces)
{
    Ogre::AxisAlignedBox terrainAABB = terrainBox;
    QOR_ASSERT(terrainAABB.isFinite() && !terrainAABB.isNull());
    // Into the ground plane: world z becomes the rectangle's y.
    const Ogre::Vector3 low = terrainAABB.getMinimum();
    const Ogre::Vector3 high = terrainAABB.getMaximum();
    terrainAABB.setExtents(low.x, low.z, 0.0f, high.x, high.z, 0.0f);

    // Each face's rectangle is worked out once and travels down beside it.
    std::vector<FaceRect> rects;
    rects.reserve(faces.size());
    for (const TerrainFace* face : faces)
    {
        const Ogre::Vector2& a = face->verts[0];
        const Ogre::Vector2& b = face->verts[1];
        const Ogre::Vector2& c = face->verts[2];
        rects.push_back({std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
                         std::max({a.y, b.y, c.y})});
    }

    delete mpRoot;
    mpRoot = new Node();
    std::vector<FaceRect> rootRects;
    fill(mpRoot, terrainAABB, faces, rects, rootRects);
    if (mpRoot->getNumber() > MIN_FACES)
        split(mpRoot, 0, rootRects);
    buildCells();
}

void QuadTree::setRoot(Node* pRoot)
{
    delete mpRoot;
    mpRoot = pRoot;
    buildCells();
}

namespace
{
/// The cells of the lookup grid: about this many faces of the leaves per cell, and no more cells along a side.
const double kLeafFacesPerCell = 4.0;
const int kMostCellsPerSide = 1024;
/// A cell takes what reaches this share of its size beyond it, against the rounding of a point's cell.
const double kCellMarginShare = 0.01;
/// The trees' generations so far: each build of the cells takes the next.
std::uint64_t sTreeGenerations = 0;
} // namespace

bool QuadTree::collectLeaves(const Node* pNode, Ogre::Vector3 low, Ogre::Vector3 high, std::vector<IndexedLeaf>& leaves)
{
    if (!pNode->aabb.isFinite())
        return false;
    // The lookup tries a son only inside its father: what they hold in common.
    low.makeCeil(pNode->aabb.getMinimum());
    high.makeFloor(pNode->aabb.getMaximum());
    if (pNode->leaf)
    {
        leaves.push_back({pNode, low, high});
        return true;
    }
    for (const Node* son : pNode->sons)
        if (son && !collectLeaves(son, low, high, leaves))
            return false;
    return true;
}

void QuadTree::buildCells()
{
    mCellStart.clear();
    mEntries.clear();
    mCellFaces.clear();
    mCellsX = mCellsZ = 0;
    mGeneration = ++sTreeGenerations;
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<IndexedLeaf> leaves;
    if (!mpRoot || !collectLeaves(mpRoot, Ogre::Vector3(-inf, -inf, -inf), Ogre::Vector3(inf, inf, inf), leaves))
        return;
    const Ogre::Vector3& low = mpRoot->aabb.getMinimum();
    const Ogre::Vector3& high = mpRoot->aabb.getMaximum();
    const double width = static_cast<double>(high.x) - low.x;
    const double depth = static_cast<double>(high.y) - low.y;
    std::size_t leafFaces = 0;
    for (const IndexedLeaf& leaf : leaves)
        leafFaces += leaf.node->faces.size();
    const double cellSize =
        std::sqrt(std::max(width * depth, 1e-12) / std::max(1.0, static_cast<double>(leafFaces) / kLeafFacesPerCell));
    const auto cellsAlong = [cellSize](double extent) {
        return std::max(1, std::min(kMostCellsPerSide, static_cast<int>(std::ceil(extent / cellSize))));
    };
    mCellsX = cellsAlong(width);
    mCellsZ = cellsAlong(depth);
    mCellOrigin = Ogre::Vector2(low.x, low.y);
    const double cellX = width / mCellsX;
    const double cellZ = depth / mCellsZ;
    mCellsPerUnit = Ogre::Vector2(cellX > 0.0 ? static_cast<float>(1.0 / cellX) : 0.0f,
                                  cellZ > 0.0 ? static_cast<float>(1.0 / cellZ) : 0.0f);
    const double marginX = kCellMarginShare * cellX + 1e-6 * (std::abs(low.x) + std::abs(high.x));
    const double marginZ = kCellMarginShare * cellZ + 1e-6 * (std::abs(low.y) + std::abs(high.y));
    const auto firstCell = [](double from, double cell, int cells, double at) {
        return cell > 0.0 ? std::max(0, std::min(cells - 1, static_cast<int>(std::floor((at - from) / cell)))) : 0;
    };

    // Two passes leaf by leaf in the lookup's order, so that each cell lists
    // its leaves in that order: the first counts, the second fills.
    const std::size_t cellCount = static_cast<std::size_t>(mCellsX) * static_cast<std::size_t>(mCellsZ);
    std::vector<std::uint32_t> filled(cellCount, 0);
    std::size_t faceCount = 0;
    std::vector<TerrainFace::GroundRect> reaches;
    for (int pass = 0; pass < 2; ++pass)
    {
        for (std::size_t l = 0; l < leaves.size(); ++l)
        {
            const IndexedLeaf& leaf = leaves[l];
            if (!(leaf.low.x <= leaf.high.x && leaf.low.y <= leaf.high.y && leaf.low.z <= 0.0f && 0.0f <= leaf.high.z))
                continue; // holds no ground point
            const std::vector<TerrainFace*>& faces = leaf.node->faces;
            reaches.clear();
            for (const TerrainFace* face : faces)
                reaches.push_back(face->reach());
            const int i0 = firstCell(low.x, cellX, mCellsX, leaf.low.x - marginX);
            const int i1 = firstCell(low.x, cellX, mCellsX, leaf.high.x + marginX);
            const int j0 = firstCell(low.y, cellZ, mCellsZ, leaf.low.y - marginZ);
            const int j1 = firstCell(low.y, cellZ, mCellsZ, leaf.high.y + marginZ);
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i)
                {
                    // The cell, widened by its margin; the outer cells reach on without end.
                    const double cx0 = i == 0 ? -HUGE_VAL : low.x + i * cellX - marginX;
                    const double cx1 = i == mCellsX - 1 ? HUGE_VAL : low.x + (i + 1) * cellX + marginX;
                    const double cz0 = j == 0 ? -HUGE_VAL : low.y + j * cellZ - marginZ;
                    const double cz1 = j == mCellsZ - 1 ? HUGE_VAL : low.y + (j + 1) * cellZ + marginZ;
                    if (leaf.high.x < cx0 || leaf.low.x > cx1 || leaf.high.y < cz0 || leaf.low.y > cz1)
                        continue;
                    const std::size_t cell =
                        static_cast<std::size_t>(j) * static_cast<std::size_t>(mCellsX) + static_cast<std::size_t>(i);
                    const std::uint32_t first = static_cast<std::uint32_t>(mCellFaces.size());
                    for (std::size_t f = 0; f < faces.size(); ++f)
                    {
                        const TerrainFace::GroundRect& r = reaches[f];
                        if (r.maxX >= cx0 && r.minX <= cx1 && r.maxZ >= cz0 && r.minZ <= cz1)
                        {
                            if (pass == 0)
                                ++faceCount;
                            else
                                mCellFaces.push_back(faces[f]);
                        }
                    }
                    if (pass == 0)
                        ++filled[cell];
                    else
                        mEntries[mCellStart[cell] + filled[cell]++] = {
                            leaf.low.x,  leaf.low.y, leaf.high.x,
                            leaf.high.y, first,      static_cast<std::uint32_t>(mCellFaces.size()) - first};
                }
        }
        if (pass == 0)
        {
            mCellStart.resize(cellCount + 1);
            mCellStart[0] = 0;
            for (std::size_t c = 0; c < cellCount; ++c)
                mCellStart[c + 1] = mCellStart[c] + filled[c];
            mEntries.resize(mCellStart[cellCount]);
            mCellFaces.reserve(faceCount);
            std::fill(filled.begin(), filled.end(), 0);
        }
    }
}

namespace
{
/** The cell along one side at the offset in cells, which is not negative
    inside the root. Over a root so narrow that its cells per unit are not
    finite the offset is not either: it takes the last cell, checked before
    it becomes a whole number, which it could not be. */
int cellAlong(float offset, int cells)
{
    return offset < static_cast<float>(cells - 1) ? static_cast<int>(offset) : cells - 1;
}
} // namespace

bool QuadTree::findCell(const Ogre::Vector2& point, std::size_t& cell) const
{
    // Outside the root the tree finds nothing; inside, the offsets below are not negative.
    const Ogre::Vector3& rootLow = mpRoot->aabb.getMinimum();
    const Ogre::Vector3& rootHigh = mpRoot->aabb.getMaximum();
    if (!(rootLow.x <= point.x && point.x <= rootHigh.x && rootLow.y <= point.y && point.y <= rootHigh.y))
        return false;
    const int i = cellAlong((point.x - mCellOrigin.x) * mCellsPerUnit.x, mCellsX);
    const int j = cellAlong((point.y - mCellOrigin.y) * mCellsPerUnit.y, mCellsZ);
    cell = static_cast<std::size_t>(j) * static_cast<std::size_t>(mCellsX) + static_cast<std::size_t>(i);
    return true;
}

const QuadTree::CellEntry* QuadTree::findEntry(std::size_t cell, const Ogre::Vector2& point) const
{
    for (std::uint32_t e = mCellStart[cell]; e < mCellStart[cell + 1]; ++e)
    {
        const CellEntry& entry = mEntries[e];
        // The same comparisons as the boxes' own test; the height was tested as the cells were made.
        if (entry.minX <= point.x && point.x <= entry.maxX && entry.minZ <= point.y && point.y <= entry.maxZ)
            return &entry;
    }
    return nullptr;
}

QuadTree::FaceRun QuadTree::findFacesNear(const Ogre::Vector2& point) const
{
    FaceRun run;
    if (mCellStart.empty())
    {
        if (const std::vector<TerrainFace*>* faces = findFacesAt(point))
        {
            run.faces = faces->data();
            run.count = faces->size();
            run.found = true;
        }
        return run;
    }
    std::size_t cell = 0;
    if (!findCell(point, cell))
        return run;
    if (const CellEntry* entry = findEntry(cell, point))
    {
        run.faces = mCellFaces.data() + entry->firstFace;
        run.count = entry->faceCount;
        run.found = true;
    }
    return run;
}

TerrainFace* QuadTree::findFace(const Ogre::Vector2& point, FaceHint& hint, const Ogre::Plane** pPlane) const
{
    const auto holds = [&point](const TerrainFace& face) {
        return Ogre::Math::pointInTri2D(point, face.verts[0], face.verts[1], face.verts[2]);
    };
    if (mCellStart.empty())
    {
        hint.mCount = 0;
        if (const std::vector<TerrainFace*>* faces = findFacesAt(point))
            for (TerrainFace* face : *faces)
                if (holds(*face))
                {
                    *pPlane = &face->plane;
                    return face;
                }
        return nullptr;
    }
    std::size_t cell = 0;
    if (!findCell(point, cell))
        return nullptr;
    // In the hint's cell and box the grid would take the hint's leaf and
    // try the hint's faces in the same order, the others holding no point
    // of the box: the first of them to hold the point is the answer. When
    // none does, the grid goes on past them.
    if (hint.isFor(mGeneration) && hint.mCell == cell && hint.mMinX <= point.x && point.x <= hint.mMaxX &&
        hint.mMinZ <= point.y && point.y <= hint.mMaxZ)
    {
        for (std::size_t f = 0; f < hint.mCount; ++f)
            if (holds(hint.mFaces[f].copy))
            {
                *pPlane = &hint.mFaces[f].copy.plane;
                return hint.mFaces[f].face;
            }
    }
    hint.mCount = 0;
    const CellEntry* entry = findEntry(cell, point);
    if (!entry)
        return nullptr;
    TerrainFace* const* run = mCellFaces.data() + entry->firstFace;
    for (std::size_t f = 0; f < entry->faceCount; ++f)
    {
        if (!holds(*run[f]))
            continue;
        *pPlane = &run[f]->plane;
        keepHint(hint, point, cell, *entry, run, f);
        return run[f];
    }
    return nullptr;
}

void QuadTree::keepHint(FaceHint& hint, const Ogre::Vector2& point, std::size_t cell, const CellEntry& entry,
                        TerrainFace* const* run, std::size_t found) const
{
    // The box: where the face found may hold a point, inside the leaf and
    // short of the leaves the grid tries before it, whose boxes the point
    // lies beside.
    const TerrainFace::GroundRect reach = run[found]->reach();
    float minX = std::max(entry.minX, reach.minX);
    float minZ = std::max(entry.minZ, reach.minZ);
    float maxX = std::min(entry.maxX, reach.maxX);
    float maxZ = std::min(entry.maxZ, reach.maxZ);
    const float inf = std::numeric_limits<float>::infinity();
    for (const CellEntry* before = &mEntries[mCellStart[cell]]; before != &entry; ++before)
    {
        if (before->maxX < minX || before->minX > maxX || before->maxZ < minZ || before->minZ > maxZ)
            continue;
        if (point.x > before->maxX)
            minX = std::nextafter(before->maxX, inf);
        else if (point.x < before->minX)
            maxX = std::nextafter(before->minX, -inf);
        else if (point.y > before->maxZ)
            minZ = std::nextafter(before->maxZ, inf);
        else if (point.y < before->minZ)
            maxZ = std::nextafter(before->minZ, -inf);
        else
            return; // the lookup passed this box over: never inside it
    }
    // A face tried before the one found that reaches no point of the box
    // never holds one there, so the hint leaves it out.
    std::size_t count = 0;
    for (std::size_t k = 0; k <= found; ++k)
    {
        const TerrainFace::GroundRect r = k == found ? reach : run[k]->reach();
        if (r.maxX < minX || r.minX > maxX || r.maxZ < minZ || r.minZ > maxZ)
            continue;
        if (count == FaceHint::kMostFaces)
            return;
        hint.mFaces[count++] = {*run[k], run[k]};
    }
    hint.mTreeGeneration = mGeneration;
    hint.mCell = cell;
    hint.mMinX = minX;
    hint.mMinZ = minZ;
    hint.mMaxX = maxX;
    hint.mMaxZ = maxZ;
    hint.mCount = count;
}

void QuadTree::fill(Node* pNode, const Ogre::AxisAlignedBox& rect, const std::vector<TerrainFace*>& candidates,
                    const std::vector<FaceRect>& candidateRects, std::vector<FaceRect>& keptRects)
{
    pNode->aabb = rect;
    // Closed bounds, as the boxes' own intersection test: touching counts.
    const Ogre::Vector3& low = rect.getMinimum();
    const Ogre::Vector3& high = rect.getMaximum();
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        const FaceRect& r = candidateRects[i];
        if (r.maxX >= low.x && r.minX <= high.x && r.maxZ >= low.y && r.minZ <= high.y)
        {
            pNode->faces.push_back(candidates[i]);
            keptRects.push_back(r);
        }
    }
    // A leaf keeps its faces for the terrain's life: no room to spare.
    pNode->faces.shrink_to_fit();
    pNode->leaf = true;
    std::fill(std::begin(pNode->sons), std::end(pNode->sons), nullptr);
}

void QuadTree::split(Node* pNode, int depth, const std::vector<FaceRect>& rects)
{
    QOR_ASSERT(pNode);
    QOR_ASSERT(pNode->getNumber() > MIN_FACES);
    QOR_ASSERT(depth < MAX_DEPTH);

    const Ogre::AxisAlignedBox& nodeExtent = pNode->aabb;
    QOR_ASSERT(nodeExtent.isFinite());
    const Ogre::Vector3& low = nodeExtent.getMinimum();
    const Ogre::Vector3& high = nodeExtent.getMaximum();
    // The upper quadrants start exactly where the lower ones end: computed
    // from the other side (high - half) the start can round above the end
    // and leave a strip of ground in no son.
    const float midX = low.x + 0.5f * (high.x - low.x);
    const float midZ = low.y + 0.5f * (high.y - low.y);
    const Ogre::AxisAlignedBox quadrants[4] = {
        Ogre::AxisAlignedBox(low.x, low.y, 0.0f, midX, midZ, 0.0f),
        Ogre::AxisAlignedBox(midX, low.y, 0.0f, high.x, midZ, 0.0f),
        Ogre::AxisAlignedBox(low.x, midZ, 0.0f, midX, high.y, 0.0f),
        Ogre::AxisAlignedBox(midX, midZ, 0.0f, high.x, high.y, 0.0f),
    };

    // The node becomes an inner one, which keeps no faces and no room for them.
    std::vector<TerrainFace*> faces;
    faces.swap(pNode->faces);
    Node* pSons[4];
    std::vector<FaceRect> sonRects[4];
    for (int q = 0; q < 4; ++q)
    {
        pSons[q] = new Node();
        fill(pSons[q], quadrants[q], faces, rects, sonRects[q]);
        if (pSons[q]->getNumber() == 0)
        {
            delete pSons[q];
            pSons[q] = nullptr;
        }
    }
    QOR_ASSERT(pSons[0] || pSons[1] || pSons[2] || pSons[3]);
    pNode->leaf = false;
    std::copy(std::begin(pSons), std::end(pSons), pNode->sons);

    for (int q = 0; q < 4; ++q)
        if (pSons[q] && depth + 1 < MAX_DEPTH && pSons[q]->getNumber() > MIN_FACES)
            split(pSons[q], depth + 1, sonRects[q]);
}

const Node* QuadTree::findLeaf(const Node* pNode, const Ogre::Vector3& point)
{
    if (!pNode->aabb.contains(point))
        return nullptr;
    if (pNode->leaf)
        return pNode;
    for (const Node* son : pNode->sons)
        if (son)
            if (const Node* found = findLeaf(son, point))
                return found;
    return nullptr;
}

void QuadTree::getFacesAt(const Ogre::Vector2& point, std::vector<TerrainFace*>& faces) const
{
    if (const std::vector<TerrainFace*>* found = findFacesAt(point))
        faces = *found;
}

const std::vector<TerrainFace*>* QuadTree::findFacesAt(const Ogre::Vector2& point) const
{
    if (!mpRoot)
        return nullptr;
    const Node* found = findLeaf(mpRoot, Ogre::Vector3(point.x, point.y, 0.0f));
    return found ? &found->faces : nullptr;
}

} // namespace Game
