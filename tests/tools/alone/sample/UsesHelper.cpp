/*
 * Includes the helper's header itself, so it compiles alone or batched.
 */
#include "Helper.h"

int usesHelper()
{
    return sampleHelper();
}
