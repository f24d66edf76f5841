// The least stand-ins for the actor library's parts not built yet (see bActor/actorStandIns.h).
#include "bActor/actorStandIns.h"
#include "bDisplay/display.h"


