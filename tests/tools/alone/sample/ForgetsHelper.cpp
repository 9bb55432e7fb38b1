#include "ForgetsHelper.h"

// Uses the helper without including its header: compiled after
// UsesHelper.cpp in one batch it builds; alone, or checked in one step with
// its own header, it must not.
int forgetsHelper()
{
    return sampleHelper();
}
