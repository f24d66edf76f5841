// STAND-INS of the game's modes (see the header).
#include "GameModeStandIns.h"

#include "Game/CGlobalData.h"

#include <stdio.h>
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFModeStack.h"

// Placeholder modes that keep the boot and menu flow moving. The plain one logs its name and takes
// itself off the mode stack on its first update; the shop and credits only log a line when pushed.
#define GAME_MODE_NEW new ("File", 0, 0x1001)

static const unsigned int kUpdatePoll = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE);

void CGameModeStandIn::Pushed(void* context) {
  CFMode::Pushed(context);
  // Update is what removes this mode, so it asks for update polling.
  SetPollFlags(kUpdatePoll, FMODESTACKFOCUS_ALL);
}

void CGameModeStandIn::Update() {
  CFMode::Update();
  bkPrintf("%s: stand-in, done\n", className);
  feModeStack->ExtractMode(this, nullptr);
}

void CGameMode_TextWorldStandIn::Pushed(void* context) {
  CFMode_World::Pushed(context);
  bkPrintf("%s: %s\n", className, m_line);
}

CGameMode_Shop::CGameMode_Shop() : CGameMode_TextWorldStandIn("Shop", "the shop (stand-in)") {}

CGameMode_Credits::CGameMode_Credits(int notFromInGame)
    : CGameMode_TextWorldStandIn("Credits", "the credits (stand-in)"), m_boNotFromInGame(notFromInGame) {}

