// The services the global data owns (music, speech, the leaf manager, the game display, the level's
// managers), gathered for their callers.
#pragma once
#include "feCore/CFRenderParms.h"
#include "CMusicHandler.h"
#include "Effects/CLeafManager.h"
#include "Effects/GameDisplay.h"
#include "CSpeechManager.h"
#include "LevelManagers.h"
#include "LevelObjects/CWindManager.h"
#include "Util_CList.h"

class CGameMode_World;
class CFWorldNode;

