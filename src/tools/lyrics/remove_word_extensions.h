// The Remove page of Word Extensions, Hyphens: word extensions taken away
// from the lyric syllables of a region, all of them or the short ones.
#pragma once

#include <finale_plugin.h>

// Sets the word-extension length of every verse, chorus and section
// assignment in the region to 0 when it is not 0 and (all, or it is below
// shorterThan). Walks slot by slot, layer by layer, measure by measure with
// progress; a cancel keeps what was removed. The number removed.
int DoDeleteWordExtensions(const EREGION* region, bool all, int shorterThan);
