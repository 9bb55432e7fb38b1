#include "game/entity/WorkplaceListener.h"

#include "qor/QorException.h"

namespace Game
{

namespace
{
/// Where the refusal says it comes from: the same in every build.
const char* const kRefusalOrigin = "WorkplaceListener";
const int kRefusalLine = 61;
} // namespace

WorkerAssignment* WorkplaceListener::createWorkerAssignment()
{
    throw QOR::Exception("WorkerListener::createWorkerAssignment() not applicable", kRefusalOrigin, kRefusalLine);
}

} // namespace Game
