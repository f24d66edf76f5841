// The least stand-ins for the actor library's parts not built yet (see bActor/actorStandIns.h).
#include "bActor/actorStandIns.h"
#include "bDisplay/display.h"

int bInitSet() { return 1; }
void bShutdownSet() {}
int bInitCamera() { return 1; }
void bShutdownCamera() {}
int bInitExtras() { return 1; }
void bShutdownExtras() {}

int baShaderSelect(_TBActorInstance*, int) {
  // The normal mode: stage 0 modulates the vertex colour by the texture (or passes the colour on).
  bSetNumberOfActiveStages(1, 0);
  return 1;
}

void baShaderDeselect(_TBActorInstance*, int) {}

void bDrawSoftSkin(_TBActorInstance*, int) {}

