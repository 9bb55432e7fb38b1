/*
 * Declares the function whose source calls sampleHelper without including Helper.h.
 */
#pragma once

int forgetsHelper();
