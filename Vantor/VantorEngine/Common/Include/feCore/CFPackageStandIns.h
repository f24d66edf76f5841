// What packages' callers reach through the package header of modules elsewhere: the auxiliary-RAM
// heaps of audio reserved block groups are the sound back-end's.
#pragma once
#include "bSound/aram.h"
