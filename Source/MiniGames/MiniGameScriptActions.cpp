// The script action that hands an in-level mini-game node to the level's mini-game manager.
#include "CMiniGameManager.h"
#include "EntityClasses/MiniGameClassStandIns.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/ScriptTargetStandIns.h"
#include "qexp_StartMiniGame.h"

void StartMiniGame(CFFunctionActionParms* parms) {
  CFStartMiniGame* block = static_cast<CFStartMiniGame*>(parms);
  CGlobalData& g = g_globalData;
  CGameMode_World* level = g.m_pxCurrentLevel;
  if (level && g.m_pxGameProgress) {
    const CECWorldSector* settings = level->GetWorldSectorSettings();
    if (settings && settings->levelReferenceName)
      g.m_pxGameProgress->CopyLevelPickupStatusToGameProgress(settings->levelReferenceName);
  }
  CMiniGameBase* game = GameNodeOfClass<CMiniGameBase>(block->gameNode.Node(), GAME_ENTITYCLASS_REF_POINT_MINI_GAME);
  if (game && level && level->m_pxMiniGameManager)
    level->m_pxMiniGameManager->ActivateMiniGame(game, block->transitionAfter, block->difficulty);
}
