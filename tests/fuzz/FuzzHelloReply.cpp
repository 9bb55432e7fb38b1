// The online service's answer to the main menu's greeting, read as the
// transfer thread hands it on: the request either takes it whole or fails.

#include "game/play/NetRequests.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string reply(reinterpret_cast<const char*>(data), size);
    FuzzSupport::expectUsedOrRefused([&] {
        Game::HelloRequest hello(1);
        Game::NetManager::deliver(reply, Game::NetRequests::kHelloPath, hello);
        if (!hello.isFinished())
            std::abort();
        // What the menu shows must be text it can show, within the bounds.
        FuzzSupport::findingIf(hello.getKey().size() > Game::HelloRequest::kMaxKeyBytes, "a key over the bound");
        FuzzSupport::findingIf(hello.getMessage().size() > Game::HelloRequest::kMaxMessageBytes,
                               "a message over the bound");
    });
    return 0;
}
