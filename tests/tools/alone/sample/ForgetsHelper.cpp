// Uses the helper without including its header: compiled after
// UsesHelper.cpp in one batch it builds, alone it must not.
int forgetsHelper()
{
    return sampleHelper();
}
