// The business-ownership mini-game node (see the header).
#include "CMiniGame_BusinessOwnership.h"

#include "CMainCharacterStateMiniGame_Ownership.h"
#include "qexp_MiniGameBusinessOwnership.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CVariablePointer.h"
#include "LevelObjects/CProjectileManager.h"
#include "LevelObjects/CPropSplineBunletNPC.h"
#include "Player/CPropMainCharacter.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"

// Shared by all nodes of this class. It is 0 until the first SetInfoString and keeps its last key
// after a game has ended.
unsigned int CMiniGame_BusinessOwnership::ms_unInfoStringCRC = 0;

namespace {

CProjectileManager* Projectiles() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level ? level->m_pxProjectileManager : nullptr;
}

}  // namespace

CMiniGame_BusinessOwnership::CMiniGame_BusinessOwnership()
    : m_pxEntityInfo_Ownership(nullptr), m_pxNimbrel(nullptr), m_pxBunlet(nullptr), m_boShowMiniGameHud(0) {}

CMiniGame_BusinessOwnership::~CMiniGame_BusinessOwnership() {}

void CMiniGame_BusinessOwnership::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CMiniGameBase::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fFirstFixupPassNumber) return;
  m_pxEntityInfo_Ownership = dynamic_cast<CECMiniGameBusinessOwnership*>(entityClass);
  // The giant is found only through the entity info, so a non-null m_pxNimbrel implies that the
  // info exists too.
  m_pxNimbrel = m_pxEntityInfo_Ownership ? dynamic_cast<CPropMainCharacter*>(m_pxEntityInfo_Ownership->nimbrel.Node()) : nullptr;
  m_pxBunlet = m_pxEntityInfo_Ownership ? dynamic_cast<CPropSplineBunletNPC*>(m_pxEntityInfo_Ownership->bunlet.Node()) : nullptr;
  m_boShowMiniGameHud = 0;
}

int CMiniGame_BusinessOwnership::Activate(CMiniGameManager* i_pxManager, int i_boTransitionAfter) {
  CMiniGameBase::Activate(i_pxManager, i_boTransitionAfter);
  if (m_pxBunlet) m_pxBunlet->EnableBunlet(0, nullptr);
  if (CProjectileManager* projectiles = Projectiles()) {
    // Clearing the projectiles in flight and then blocking new ones keeps them out for the whole
    // game. The block lasts until Deactivate lifts it, which the manager also calls for a game
    // that ends at once.
    projectiles->DestroyAllProjectiles();
    projectiles->m_boDisableProjectileCreation = 1;
  }
  const CECMiniGameBusinessOwnership* info = m_pxEntityInfo_Ownership;
  if (!m_pxNimbrel || !info) {
    // Nothing would ever say the game is over: it is over before it starts.
    bkPrintf("CMiniGame_BusinessOwnership: node %08x has no giant to play it; the game ends at once, unwon\n", crc);
    // Overrides the values the base Activate has just set, so this must stay after that call.
    m_boSuccess = 0;
    m_boGameFinished = 1;
    return 1;
  }
  CMainCharacterStateMiniGame_Ownership* state = &m_pxNimbrel->m_xStates.xMiniGame_Ownership;
  // The state is a member of the giant, not created here. Its game data is filled in before the
  // change of state, so nothing from an earlier round is in place when it takes over.
  state->SetGameData(info->objectNode.Node(), info->targetNode.Node(), info->alternateEnding, info->postSnapEffect.Node(),
                     info->postSnapEffectNodeName, info->postSnapEffectYOffset);
  m_pxNimbrel->m_xStateSystem.ChangeToState(state);
  m_boShowMiniGameHud = 1;
  return 1;
}

void CMiniGame_BusinessOwnership::Update() {
  CMiniGameBase::Update();
  // One-shot: Activate sets the flag and the first Update after it clears it, so the HUD is asked
  // for once per activation.
  if (m_boShowMiniGameHud) {
    m_boShowMiniGameHud = 0;
    g_globalData.HideHudComplete(0);
    g_globalData.ShowHUD(EPSEGAME_VARIABLE_SIGN_DAMAGE);
    g_globalData.ShowHUD(EPSEGAME_VARIABLE_SIGN_INFO);
  }
  // Without a giant there is no state to read, and the finished flag set by Activate must stand.
  if (!m_pxNimbrel) return;
  const CMainCharacterStateMiniGame_Ownership& state = m_pxNimbrel->m_xStates.xMiniGame_Ownership;
  SetInfoString(state.m_eInfoState);
  // A lost game is not won: the failed cutscene plays and the script sees the loss.
  if (state.m_eInfoState == EGAMESTATE_INFOSTATE_LOST) m_boSuccess = 0;
  // Copied every frame, so a value written to m_boGameFinished from elsewhere lasts only until the
  // next Update. The loss is recorded first, so the manager finds the right result as soon as it
  // sees the finish.
  m_boGameFinished = state.m_boComplete;
}

// Update calls this every frame, so the steps here must bear repeating: once the game is won or
// lost, the damage bar is hidden again each time. A state not listed leaves the previous key
// showing.
void CMiniGame_BusinessOwnership::SetInfoString(EGameState_InfoState i_eInfoState) {
  switch (i_eInfoState) {
    case EGAMESTATE_INFOSTATE_RUNNINGINFO:
      ms_unInfoStringCRC = bkStringCRC("GIANT_SIGNSHAKE_INSTRUCTIONS", 0);
      break;
    case EGAMESTATE_INFOSTATE_WON:
      ms_unInfoStringCRC = bkStringCRC("GIANT_SIGNSHAKE_WON", 0);
      g_globalData.HideHUD(EPSEGAME_VARIABLE_SIGN_DAMAGE, 0);
      break;
    case EGAMESTATE_INFOSTATE_LOST:
      ms_unInfoStringCRC = bkStringCRC("GIANT_SIGNSHAKE_LOST", 0);
      g_globalData.HideHUD(EPSEGAME_VARIABLE_SIGN_DAMAGE, 0);
      break;
  }
}

// Runs before any ending cutscene, so projectiles, burger NPC, giant and HUD are already given
// back while it plays.
void CMiniGame_BusinessOwnership::Deactivate() {
  CMiniGameBase::Deactivate();
  // Creation is switched on outright; a block that was in force before the game is not remembered.
  if (CProjectileManager* projectiles = Projectiles()) projectiles->m_boDisableProjectileCreation = 0;
  if (m_pxBunlet) m_pxBunlet->EnableBunlet(1, nullptr);
  if (m_pxNimbrel) m_pxNimbrel->GiantNimbrelGeneralInit();
  g_globalData.HideHUD(EPSEGAME_VARIABLE_SIGN_DAMAGE, 0);
  g_globalData.HideHUD(EPSEGAME_VARIABLE_SIGN_INFO, 0);
  g_globalData.RestoreHud(0);
}
