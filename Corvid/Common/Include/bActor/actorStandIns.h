// The least of the actor library's parts that are not built yet: the start-up of sets. Each part's own
// module replaces its stand-ins here.
#pragma once
#include "bActor/actor.h"
#include "bActor/actorCamera.h"
#include "bActor/actorLight.h"
#include "bActor/actorMorph.h"
#include "bActor/actorShader.h"
#include "bActor/actorStencil.h"
#include "bMaths/mathsTypes.h"

// --- Module parts not built yet ---
int bInitSet();
void bShutdownSet();

