// The mini-games' script actions: handing an in-level mini-game node to the level's mini-game manager,
// and the wakey-shakey giant's eye laser.
#include "CMiniGameManager.h"
#include "qexp_RefPointMiniGame.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/ScriptTargets.h"
#include "Enemies/CPropGiantNimbrelBoss.h"
#include "Enemies/CPropRoofTopNimbrel.h"
#include "Player/CPropMainCharacter.h"
#include "qexp_EnableLaser.h"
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
  CMiniGameBase* game = GameNodeOfClass<CMiniGameBase>(block->gameNode.Node(), EFENTITYCLASSID_REF_POINT_MINI_GAME);
  if (game && level && level->m_pxMiniGameManager)
    level->m_pxMiniGameManager->ActivateMiniGame(game, block->transitionAfter, block->difficulty);
}

// The giant's eye laser: the giant boss running the action list switches its own; a main character
// playing the giant robot switches its own, one playing the wakey-shakey game the giant's.
void EnableLaser(CFFunctionActionParms* parms) {
  CFEnableLaser* block = static_cast<CFEnableLaser*>(parms);
  if (CPropGiantNimbrelBoss* boss = dynamic_cast<CPropGiantNimbrelBoss*>(fCurrentActionNode))
    boss->EnableNimbrelLaser(block->enable);
  // A roof-top boss named by the block switched off goes back to the attack it was in, unless that
  // was the laser itself.
  CFWorldNode* named = block->nimbrelNode.Node();
  if (CPropRoofTopNimbrel* roofTop = named ? dynamic_cast<CPropRoofTopNimbrel*>(named) : nullptr) {
    if (named != fCurrentActionNode) {
      const ERoofTopNimbrelState before = roofTop->m_eState;
      roofTop->EnableNimbrelLaser(block->enable);
      if (!block->enable && before != EROOFTOPNIMBRELSTATE_LASER_UPDATE) roofTop->m_eState = before;
    }
    return;
  }
  CPropMainCharacter* character = dynamic_cast<CPropMainCharacter*>(named);
  if (!character) return;
  CMainCharacterStateGiantNimbrel* giant = &character->m_xStates.xGiantNimbrel;
  if (character->m_xStateSystem.m_currentState == giant) giant->EnableLaser(block->enable);
  CMainCharacterStateMiniGame_WakeyShakey* wakey = &character->m_xStates.xMiniGame_WakeyShakey;
  if (character->m_xStateSystem.m_currentState == wakey) wakey->EnableLaser(block->enable);
}
