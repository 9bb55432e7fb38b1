// The header of the GUI's atlas textures, read from the file mapped into
// memory before its top level is uploaded straight from it.

#include "gui/AtlasTexture.h"
#include "qor/MappedFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string path = FuzzSupport::writeScratchFile("atlas.dds", data, size);
    const QOR::MappedFile file(path);
    VelGui::PlainDds dds;
    if (!file.isOpen() || !VelGui::readPlainDds(file.getBytes(), file.getSize(), dds))
        return 0;
    // What the upload reads: the top level's pixels, every one inside the file.
    const std::size_t topBytes = static_cast<std::size_t>(dds.width) * dds.height * 4;
    FuzzSupport::findingIf(dds.width == 0 || dds.height == 0, "an empty top level taken");
    FuzzSupport::findingIf(dds.offset > file.getSize() || file.getSize() - dds.offset < topBytes,
                           "a top level that ends past the file taken");
    volatile unsigned char touched = 0;
    for (std::size_t at = 0; at < topBytes; at += 4096)
        touched = file.getBytes()[dds.offset + at];
    touched = file.getBytes()[dds.offset + topBytes - 1];
    (void)touched;
    return 0;
}
