#pragma once

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/MeshKit.h"

#include <string>
#include <vector>

/** The icons over workplaces: the job icon (a plate with the job's kind
    above a plate with the number of free places, each drawing one frame of
    an animated texture that the game picks) and the query icon over an
    empty plan (a signpost). */
namespace AssetGen
{

/// Frames of the free-places texture: one to four free places.
const int kJobIconWorkerFrames = 4;
/// Frames of the kind texture: 0 no kind, 1 ordinary work, 2 rest, 3 baby care.
const int kJobIconKindFrames = 4;

/// The texture file of a frame: "misc_jobicon_workers_<frame>.dds" or "misc_jobicon_kind_<frame>.dds".
std::string jobIconWorkersFrame(int frame);
std::string jobIconKindFrame(int frame);

/// The job icon's model file: a "workers" entity and an "icon" entity, each on a node of its own.
std::string jobIconModelFile();
MeshPlan jobIconWorkersMesh();
MeshPlan jobIconKindMesh();
MeshPlan emptyPlanIconMesh();
/** The material script of both icons; the job icon's materials draw their
    frames in the pass "icon", texture unit 0. */
std::string workIconMaterials();

Canvas paintJobIconWorkers(int frame);
Canvas paintJobIconKind(int frame);

} // namespace AssetGen
