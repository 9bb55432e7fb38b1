// Attachment files ("<model>.attachments").

#include "game/present/AttachmentSet.h"
#include "tests/fuzz/FuzzSupport.h"

// Stores the input as a resource, loads it into a fresh attachment set and turns each kept
// position by its orientation, so that the loaded values are used too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    FuzzSupport::headlessOgre();
    FuzzSupport::writeScratchResource("fuzz.attachments", data, size);
    FuzzSupport::expectUsedOrRefused([&] {
        Game::AttachmentSet attachments(nullptr);
        attachments.load("fuzz.attachments");
        for (const Game::Attachment& attachment : attachments.getAttachments())
            (void)(attachment.orientation * attachment.position);
    });
    return 0;
}
