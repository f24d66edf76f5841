// The attract movie mode (see the header).
#include "CGameMode_Attract.h"

#include <stdio.h>

#include "bInput/input.h"
#include "bKernel/debug.h"
#include "bKernel/file.h"
#include "feCore/CFController.h"
#include "feCore/CFModeStack.h"

// Runs the whole life of the attract mode inside Pushed: the movies play one after another, then
// the owner is told and the mode asks to leave. The player calls VideoCallback while a movie runs,
// and its answer decides whether playback goes on. A movie whose path does not fit is skipped, but
// the steps after the loop still run, so the front end gets its screen and music back even when
// nothing was played.
const char* const g_aszAttractVideoName[GAME_NOOF_ATTRACT_VIDEOS] = {"videogcn\\Attract.thp"};

/// The THP player, bit 0x08, and no quit buttons of the player's own: quitting is the callback's.
static const unsigned int ATTRACT_VIDEO_FLAGS = BVIDEOFLAG_THP | 0x0008u | BVIDEOFLAG_NOQUITBUTTONS;
static const int ATTRACT_VIDEO_VOLUME = 255;

CGameMode_Attract::CGameMode_Attract(CFController* controller)
    : CFMode("Attract"), m_pfnCallback(nullptr), m_pxContext(nullptr), m_pxController(controller) {
  const unsigned int polls = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT) |
                             FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE) |
                             FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER);
  SetPollFlags(polls, polls);
  SetOpaqueFlags(FMODESTACKFOCUS_ALL, FMODESTACKFOCUS_ALL);
  inputBehaviour = updateBehaviour = renderBehaviour = EFMODEBEHAVIOUR_NORMAL;
}

CGameMode_Attract::~CGameMode_Attract() {}

void CGameMode_Attract::Pushed(void* context) {
  CFMode::Pushed(context);
  char path[ATTRACT_VIDEO_PATH_LENGTH];
  for (const char* name : g_aszAttractVideoName) {
    const int length = snprintf(path, sizeof path, "%s%s", bHomeDirectory, name);
    // snprintf returns the length the full text needs, so a cut path shows as a result of at least
    // the buffer size. With 1024 bytes, 1023 characters fit and 1024 are refused.
    if (length < 0 || length >= (int)sizeof path) {
      bkPrintf("CGameMode_Attract: the movie path of %s is longer than %d characters, not played\n", name,
               (int)sizeof path - 1);
      continue;
    }
    bkPrintf("CGameMode_Attract: playing %s\n", name);
    bdVideoPlayStream(path, ATTRACT_VIDEO_FLAGS, VideoCallback, this, ATTRACT_VIDEO_VOLUME, 0);
  }
  if (m_pxController) m_pxController->ForceDebounce();
  if (m_pfnCallback) m_pfnCallback(m_pxContext);
  if (feModeStack) feModeStack->ExtractMode(this, nullptr);
}

void CGameMode_Attract::PostPop(void* context) { CFMode::PostPop(context); }

int CGameMode_Attract::VideoCallback(EBVideoReasonCode reason, int, void*, void*) {
  // Other reasons get 1, which leaves the player to carry on; the inputs are read just for the
  // quit test.
  if (reason != EBVIDEOREASONCODE_TESTQUIT) return 1;
  for (int input = BIINPUT_GAMECUBE_LEFT; input <= BIINPUT_GAMECUBE_REVZ2; ++input) {
    int value = 0;
    bReadInput(input, 1, &value);
    if (value) return 0;
  }
  return 1;
}
