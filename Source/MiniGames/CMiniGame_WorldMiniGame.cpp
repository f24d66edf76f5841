// The level's door to a stand-alone mini-game world (see the header).
#include "CMiniGame_WorldMiniGame.h"

#include <string.h>

#include "qexp_WorldMiniGame.h"
#include "Game/CConversationManager.h"
#include "Game/CGameMode_MiniGame.h"
#include "Game/CGameMode_ScreenFade.h"
#include "Game/CGlobalData.h"
#include "bKernel/debug.h"

namespace {

/// Seconds the level takes to fade out as the mini-game world comes in.
const float kWorldMiniGameFadeSeconds = 0.5f;

/// Whether the name, read from a field of at most `size` characters, is a whole name that the game
/// loads as a stand-alone mini-game world: more than four characters, beginning "mini".
bool IsMiniGameWorldName(const char* name, size_t size) {
  const void* end = memchr(name, 0, size);
  if (!end) return false;
  const size_t length = (size_t)((const char*)end - name);
  return length > 4 && strncmp(name, "mini", 4) == 0;
}

}  // namespace

CMiniGame_WorldMiniGame::CMiniGame_WorldMiniGame() : m_pxEntityInfo(nullptr) {}

CMiniGame_WorldMiniGame::~CMiniGame_WorldMiniGame() {}

void CMiniGame_WorldMiniGame::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CMiniGameBase::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) m_pxEntityInfo = dynamic_cast<CECWorldMiniGame*>(entityClass);
}

int CMiniGame_WorldMiniGame::Activate(CMiniGameManager* i_pxManager, int i_boTransitionAfter) {
  if (!CMiniGameBase::Activate(i_pxManager, i_boTransitionAfter)) return 0;
  CGlobalData& g = g_globalData;
  const CECWorldMiniGame* info = m_pxEntityInfo;
  if (!info || !IsMiniGameWorldName(info->worldStr, sizeof info->worldStr)) {
    // Any other world would load as a plain level with nothing to end the game and bring the
    // player back: nothing is loaded and the game is over before it starts.
    bkPrintf("CMiniGame_WorldMiniGame: node %08x names no mini-game world (\"%.*s\"); the game ends at once, unwon\n",
             crc, info ? (int)sizeof info->worldStr : 0, info ? info->worldStr : "");
    m_boSuccess = 0;
    m_boGameFinished = 1;
    return 1;
  }
  if (CConversationManager* conversations = CConversationManager::Resident()) conversations->EndConversation(1);
  CGameMode_World* level = g.m_pxCurrentLevel;
  CGameMode_MiniGame* world = dynamic_cast<CGameMode_MiniGame*>(g.LoadLevel(info->worldStr, 0, 0));
  if (!world) {
    // The mode stack refused the new world: the level stays the current one and the game is over.
    bkPrintf("CMiniGame_WorldMiniGame: the mini-game world \"%s\" could not be started; the game ends at once, unwon\n",
             info->worldStr);
    g.m_pxCurrentLevel = level;
    m_boSuccess = 0;
    m_boGameFinished = 1;
    return 1;
  }
  world->m_pxMainWorld = level;
  world->m_pxMiniGameManager = i_pxManager;
  world->m_uMiniGameFlags.boTransitionAfter = i_boTransitionAfter ? 1 : 0;
  if (CGameMode_ScreenFade* fade = g.m_pxScreenFade)
    fade->StartFade(EFADETYPE_FADEOUT, kWorldMiniGameFadeSeconds, nullptr, nullptr, 0, 0);
  return 1;
}

void CMiniGame_WorldMiniGame::Deactivate() { CMiniGameBase::Deactivate(); }
