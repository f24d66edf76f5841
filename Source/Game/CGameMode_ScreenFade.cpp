// The screen fade (see the header).
#include "CGameMode_ScreenFade.h"

#include "CGlobalData.h"
#include "UtilLoadingText.h"
#include "bDisplay/display.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFSystem.h"

static const unsigned int kInputBit = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT);

CGameMode_ScreenFade::CGameMode_ScreenFade()
    : CFMode("ScreenFade"),
      m_fFade(0.0f),
      m_fFadeDelta(0.0f),
      m_eFadeType(EFADETYPE_NONE),
      m_boShowWaitText(0),
      m_fDelayedFadeDelta(0.0f),
      m_fPackageCheckDelay(0.0f),
      m_boFadingMusic(0),
      m_unStoppedTrackCRC(0),
      m_boRenderLoadingText(0),
      m_pxCallback(nullptr),
      m_pxContext(nullptr) {
  modeFlags.permanent = 1;
  updatePriority = -20;
  renderPriority = 74;
  inputBehaviour = updateBehaviour = renderBehaviour = EFMODEBEHAVIOUR_ALWAYS;
  pauseFlags.allFlags = FMODEPAUSE_GUI;
}

void CGameMode_ScreenFade::Pushed(void* context) {
  CFMode::Pushed(context);
  const unsigned int polls = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT) | FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE) |
                             FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER) |
                             FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_POSTRENDER);
  SetPollFlags(polls, FMODESTACKFOCUS_ALL);
  // No focus is blocked at first; Render switches the input block on and off with the fade.
  SetOpaqueFlags(0, FMODESTACKFOCUS_ALL);
}

void CGameMode_ScreenFade::StartFade(EFadeType type, float seconds, TScreenFadeCallback callback, void* context,
                                     int showWaitText, int fadeMusic) {
  const TGlobalResetFlags& reset = g_globalData.m_xResetFlags;
  // During a reset only fade outs get through. A refused call changes nothing, so the running fade
  // keeps its callback and the new one is never stored.
  if ((reset.m_boRequestReset || reset.m_boResetInProgress) && type != EFADETYPE_FADEOUT) return;
  m_pxCallback = callback;
  m_pxContext = context;
  m_boShowWaitText = showWaitText;
  m_eFadeType = type;
  switch (type) {
    case EFADETYPE_FADEOUT:
      // The screen is black at once, but the type stays a fade out, so the next Update still finds
      // it complete and reports to the callback.
      if (seconds == 0.0f) {
        m_fFade = 1.0f;
        m_fFadeDelta = 1.0f;
      } else {
        // The step is per sixtieth of a second: 0.5 seconds gives 1/30, which at a frame step of 2
        // takes 15 updates. The fade carries on from the present m_fFade instead of restarting at
        // 0.
        m_fFadeDelta = 1.0f / (seconds * 60.0f);
      }
      break;
    case EFADETYPE_FADEIN:
      // A fade in without length is over right here: with the type at NONE, Update has nothing
      // left to step.
      if (seconds == 0.0f) {
        m_fFade = 0.0f;
        m_eFadeType = EFADETYPE_NONE;
      } else {
        m_fFadeDelta = -1.0f / (seconds * 60.0f);
      }
      break;
    case EFADETYPE_PACKAGEDELAYED_FADEIN:
      // The step is put aside until Update turns this into a plain fade in. m_fFade is left alone,
      // so a black screen stays black during the wait. Zero seconds gives a full step in one
      // sixtieth.
      m_fDelayedFadeDelta = seconds == 0.0f ? -1.0f : -1.0f / (seconds * 60.0f);
      m_fPackageCheckDelay = 0.1f;
      break;
    default:
      m_fFade = 0.0f;
      m_fFadeDelta = 0.0f;
      break;
  }
  CMusicHandler* music = g_globalData.m_pxMusicHandler;
  if (!fadeMusic || !music) return;
  if (type == EFADETYPE_FADEOUT) {
    // The track is noted before the stream is stopped, for the fade in to start it again.
    m_unStoppedTrackCRC = music->m_unCurrentTrackCRC;
    m_boFadingMusic = 1;
    // m_boFadingMusic limits the restart to music that a fade out stopped. The four stream volumes
    // are handed back, with the fade's own length as the time for each.
    music->StopStream(seconds);
  } else if ((type == EFADETYPE_FADEIN || type == EFADETYPE_PACKAGEDELAYED_FADEIN) && m_boFadingMusic) {
    m_boFadingMusic = 0;
    const float* v = music->m_fCurrentStreamVolumes;
    music->PlayStream(m_unStoppedTrackCRC, seconds, v[0], seconds, v[1], seconds, v[2], seconds, v[3], seconds);
  }
}

void CGameMode_ScreenFade::Update() {
  CFMode::Update();
  if (m_eFadeType == EFADETYPE_NONE) return;
  if (m_eFadeType == EFADETYPE_PACKAGEDELAYED_FADEIN) {
    // Returns even on the frame that uses up the delay. With 0.04 second frames, 0.1 goes to 0.06,
    // 0.02 and -0.02, and the fourth update is the first to look at the packages.
    if (m_fPackageCheckDelay > 0.0f) {
      m_fPackageCheckDelay -= CFSystem::deltaTSeconds;
      return;
    }
    CGameMode_World* level = g_globalData.m_pxCurrentLevel;
    // Without a level there are no packages to wait for, so the fade in starts now and the
    // callback is dropped.
    if (!level) {
      m_eFadeType = EFADETYPE_FADEIN;
      m_fFadeDelta = m_fDelayedFadeDelta;
      m_pxCallback = nullptr;
    } else if (level->parseStatus != EFPARSESTATUS_NOTPARSED && fePackageHandler &&
               fePackageHandler->FinishedLoading(EFPACKAGEPRIORITY_NEEDED)) {
      m_eFadeType = EFADETYPE_FADEIN;
      m_fFadeDelta = m_fDelayedFadeDelta;
      // The callback stays stored here and is called a second time when the fade in completes. The
      // first fade step follows in this same update.
      if (m_pxCallback) m_pxCallback(ESCREENFADEREASON_PACKAGES_LOADED, m_pxContext);
    } else {
      m_boRenderLoadingText = 1;  // the loading text shows on the black screen meanwhile
      return;
    }
  }
  m_fFade += m_fFadeDelta * CFSystem::deltaT60ths;
  // A fade whose steps add up to its length ends on that frame, whatever the rounding of the sum.
  static const float kEndTolerance = 1e-5f;
  // The clamps also keep the alpha that Render works out between 0 and 127.
  if (m_fFade < kEndTolerance) m_fFade = 0.0f;
  if (m_fFade > 1.0f - kEndTolerance) m_fFade = 1.0f;
  const bool inDone = m_eFadeType == EFADETYPE_FADEIN && m_fFade <= 0.0f;
  // A finished fade out keeps its type, so Render goes on drawing black and blocking input until
  // another StartFade.
  const bool outDone = m_eFadeType == EFADETYPE_FADEOUT && m_fFade >= 1.0f;
  if (m_pxCallback && (inDone || outDone)) {
    TScreenFadeCallback callback = m_pxCallback;
    // Cleared before the call, so each fade reports completion once and a callback that starts a
    // new fade can store its own without it being wiped.
    m_pxCallback = nullptr;
    callback(ESCREENFADEREASON_COMPLETED, m_pxContext);
  }
  if (inDone) m_eFadeType = EFADETYPE_NONE;
}

void CGameMode_ScreenFade::Render() {
  // Input is blocked for as long as a fade type is set, which includes the package wait. The flags
  // are touched only when the state changes.
  const unsigned int opaque = m_eFadeType != EFADETYPE_NONE ? kInputBit : 0u;
  if ((opaqueFlags.allFlags & kInputBit) != opaque) SetOpaqueFlags(opaque, kInputBit);
  if (m_eFadeType == EFADETYPE_NONE) return;
  // Cut to a whole number: 0.5 gives 63, and anything below 1/127 gives 0 and draws nothing.
  const int alpha = (int)(m_fFade * 127.0f);
  if (alpha < 1) return;
  bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
  bdSetIdentityObjectMatrix();
  bdSetTexture(0, nullptr);
  bdPushRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdPushRenderState(BDRENDERSTATE_ALPHABLENDMODE, 0, 0);
  const int xRes = feSystem ? feSystem->xRes : 640;
  const int yRes = feSystem ? feSystem->yRes : 512;
  // The origin is the screen centre, so at 640 by 512 the corners lie at 320 and 256 to either
  // side, and the vertices run in strip order.
  const float halfX = (float)(xRes / 2), halfY = (float)(yRes / 2);
  const float corners[4][2] = {{-halfX, -halfY}, {-halfX, halfY}, {halfX, -halfY}, {halfX, halfY}};
  _TBPrimVertex vertices[4];
  for (int i = 0; i < 4; ++i) {
    _TBPrimVertex& v = vertices[i];
    v.x = corners[i][0];
    v.y = corners[i][1];
    v.z = 0.0f;
    v.xn = v.yn = 0.0f;
    v.zn = 1.0f;
    v.rgba[0] = v.rgba[1] = v.rgba[2] = 0;
    v.rgba[3] = (u8)alpha;
    v.u = v.v = 0.0f;
  }
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, vertices, 4);
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDMODE);
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  // Above 126 means 127, which only a fade of 1 reaches, so the text is drawn on full black alone.
  // The request is used up by one draw, and whoever wants the text to stay must set it each frame.
  if (m_boRenderLoadingText && alpha > 126) {
    UtilRenderLoadingText(0);
    m_boRenderLoadingText = 0;
  }
}
