// Stand-in of the simulation world's calls that bodies make (see simulationStandIns.h).
#include "bCollision/simulationStandIns.h"

#include "colInternal.h"

using namespace bcol;


void bcSystemGetPosition(_TBSimulationSystem* system, float* position, int) { Copy4(position, system->position); }
