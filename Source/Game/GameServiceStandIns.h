// STAND-INS until the game's services land: the managers that the global data owns have no-op
// operations. Each is replaced by its own class file; the sample volume by the sound library's.
#pragma once
#include "feCore/CFRenderParms.h"
#include "CMusicHandler.h"
#include "Effects/CLeafManager.h"
#include "Effects/GameDisplay.h"
#include "CSpeechManager.h"
#include "LevelManagerStandIns.h"
#include "ScriptCallLogStandIns.h"
#include "Util_CList.h"

class CGameMode_World;
class CFWorldNode;



#include "LevelObjects/CWindManager.h"

