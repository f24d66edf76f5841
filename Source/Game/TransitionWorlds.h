// Every kind of transition world, one for each transition type.
#pragma once
#include "CGameMode_L3TransWorld.h"
#include "CGameMode_L4TransWorld.h"
#include "CGameMode_L7TransWorld.h"
#include "CGameMode_L8TransWorld.h"
#include "CGameMode_RevE3TransWorld.h"
#include "CGameMode_TransitionWorld.h"
