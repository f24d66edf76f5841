// Stand-in for sticky contacts, which hold a pair with the world's fast springs: until they are built
// a sticky pair is answered by the penalty response alone.
#include <math.h>

#include "bCollision/simulationStandIns.h"
#include "simulationPhases.h"
#include "simulationVec.h"

using namespace bsim;

void bDoStickyContact(_TBSimulation*, _TBSimulationContact*, float) {}
