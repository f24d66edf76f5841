// The least of the actor library's graphics-pipeline state that the display needs until the actor
// library's projectors and cameras arrive: no texture projectors and no camera instance.
#include "bActor/actorStandIns.h"
#include "bDisplay/display.h"

TBTextureProjector* bActiveProjector[BMAX_ACTIVE_PROJECTORS] = {};

int bUpdateViewFromCamera() { return 0; }
