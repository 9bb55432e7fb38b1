// The tutorial's lessons file: every lesson read with its tasks, or the file
// refused naming it.

#include "game/design/GameEnums.h"
#include "game/ui/TutorialLesson.h"
#include "game/ui/TutorialTask.h"
#include "tests/fuzz/FuzzSupport.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    GameEnums::init();
    const std::string path = FuzzSupport::writeScratchFile("fuzz_tutorial.xml", data, size);
    FuzzSupport::expectUsedOrRefused([&] {
        const std::vector<std::unique_ptr<Game::TutorialLesson>> lessons =
            Game::TutorialLesson::loadFile(path, nullptr);
        std::set<std::string> names;
        for (const auto& lesson : lessons)
        {
            FuzzSupport::findingIf(!names.insert(lesson->getName()).second, "two lessons of one name were taken");
            FuzzSupport::findingIf(lesson->getTasks().empty(), "a lesson without tasks was taken");
            // Without widgets a lesson runs through its tasks as the game's events would end them.
            lesson->start();
            for (const auto& task : lesson->getTasks())
            {
                lesson->handleTrigger(task->getTrigger());
                lesson->handleTrigger(Game::TutorialTask::kNextTrigger);
            }
        }
    });
    return 0;
}
