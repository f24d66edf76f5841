// The actor library's parts gathered for the modules that use several of them. Each part's own
// module replaces its stand-ins here.
#pragma once
#include "bActor/actor.h"
#include "bActor/actorCamera.h"
#include "bActor/actorLight.h"
#include "bActor/actorMorph.h"
#include "bActor/actorShader.h"
#include "bActor/actorStencil.h"
#include "bActor/set.h"
#include "bMaths/mathsTypes.h"


