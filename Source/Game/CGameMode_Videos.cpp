// The movie mode (see the header).
#include "CGameMode_Videos.h"

#include <stdio.h>

#include "CGlobalData.h"
#include "SystemEventCallbacks.h"
#include "bDisplay/display.h"
#include "bKernel/debug.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "feCore/CFModeStack.h"

// The order matters beyond playback: Pushed gives BVIDEOFLAG_NOINPUTREAD to entry 0 alone. The
// paths are relative to bHomeDirectory.
const char* const g_aszVideoName[GAME_NOOF_LOGO_VIDEOS] = {"videogcn\\lbnin.thp", "videogcn\\Orvane.thp",
                                                            "videogcn\\Lumora.thp", "videogcn\\Harrow.thp"};

static bool ResetAskedOrRunning() {
  return g_globalData.m_xResetFlags.m_boRequestReset || g_globalData.m_xResetFlags.m_boResetInProgress;
}

CGameMode_Videos::CGameMode_Videos(int i_boRestoreFrontEndMusic)
    : CFMode("Videos"), m_boSingleVideoMode(0), m_boRestoreFrontEndMusic(i_boRestoreFrontEndMusic) {}

void CGameMode_Videos::Pushed(void* context) {
  CFMode::Pushed(context);
  SetPollFlags(FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT) | FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE) |
                   FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER),
               FMODESTACKFOCUS_ALL);
  char path[512];
  const char* name = (const char*)context;
  if (name) {
    // Set before the reset test, because PostPop uses it to decide whether the memory-card check
    // follows.
    m_boSingleVideoMode = 1;
    if (!ResetAskedOrRunning()) {
      bdFlip(0, 0, 0, 127, 0);
      // snprintf returns the length it needed, so 512 or more means the path was cut. The movie is
      // then skipped and the mode still leaves.
      if (snprintf(path, sizeof path, "%svideogcn\\%s.thp", bHomeDirectory, name) < (int)sizeof path)
        bdVideoPlayStream(path, BVIDEOFLAG_THP | 0x0008u, VideoCallback, this, 255, 0);
      else
        bkPrintf("CGameMode_Videos: the movie name '%s' is too long\n", name);
    }
  } else {
    m_boSingleVideoMode = 0;
    for (int i = 0; i < GAME_NOOF_LOGO_VIDEOS; ++i) {
      // Tested before each movie, so a reset requested during the second keeps the third from
      // starting.
      if (ResetAskedOrRunning()) break;
      bdFlip(0, 0, 0, 127, 0);
      snprintf(path, sizeof path, "%s%s", bHomeDirectory, g_aszVideoName[i]);
      const unsigned int flags = (i == 0 ? BVIDEOFLAG_NOINPUTREAD : 0u) | BVIDEOFLAG_THP | 0x0008u;
      bdVideoPlayStream(path, flags, VideoCallback, this, 255, 0);
    }
  }
  // The movies have ended by now, as each play call blocks the game loop. This also runs when
  // nothing was played, so the mode never lingers.
  if (feModeStack) feModeStack->ExtractMode(this, nullptr);
}

void CGameMode_Videos::PostPop(void* context) {
  CFMode::PostPop(context);
  if (ResetAskedOrRunning()) return;
  if (m_boRestoreFrontEndMusic && g_globalData.m_pxFullFrontEnd) g_globalData.m_pxFullFrontEnd->RestoreFrontEndMusic();
  // A single named movie returns to whatever was below; only the logo sequence continues the boot
  // chain.
  if (!m_boSingleVideoMode) g_globalData.PushMode(new ("File", 0, 0x1001) CGameMode_Bootcheck());
}

int CGameMode_Videos::VideoCallback(EBVideoReasonCode eReason, int, void*, void*) {
  // The game loop does not run while a movie plays: a disc error met during it is resumed from here.
  // The movie always goes on.
  if (eReason == EBVIDEOREASONCODE_POSTRENDER) DiskErrorUpdate();
  return 1;
}
