/*
 * Defines sampleHelper inline, so several sources can include it without clashing.
 */
#pragma once

inline int sampleHelper()
{
    return 1;
}
