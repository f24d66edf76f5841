// STAND-IN for the spline particle effect's shared matrix (see the header).
#include "EffectStandIns.h"

TBMatrix CFxSplineParticleSystem::ms_mOrient = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
