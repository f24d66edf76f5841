// The least of the actor library's graphics-pipeline state that the display needs until the actor
// library's projectors arrive: no texture projectors.
#include "bActor/actorStandIns.h"
#include "bDisplay/display.h"

TBTextureProjector* bActiveProjector[BMAX_ACTIVE_PROJECTORS] = {};
