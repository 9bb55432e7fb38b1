/*
 * Tries the file names in order with the system's loader, keeping the first handle that opens for
 * symbol lookups, or the joined errors when none does.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

SharedLibrary::SharedLibrary(std::initializer_list<const char*> fileNames)
{
    for (const char* fileName : fileNames)
    {
        // RTLD_NOW makes unresolved functions fail here, where the next name can still be tried,
        // instead of at a later call.
        mpHandle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (mpHandle)
        {
            // Errors of names tried before the one that loaded no longer matter.
            mProblem.clear();
            return;
        }
        const char* error = dlerror();
        mProblem += std::string(mProblem.empty() ? "" : "; ") + (error ? error : fileName);
    }
    if (mProblem.empty())
        mProblem = "no library named";
}

void* SharedLibrary::findSymbol(const char* name) const
{
    return mpHandle ? dlsym(mpHandle, name) : nullptr;
}
