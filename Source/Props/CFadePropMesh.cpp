// The prop's alpha fader (see the header).
#include "CFadePropMesh.h"

#include <string.h>

#include "Cameras/CCameraManager.h"
#include "Cameras/CTransitionCameraNode.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/UtilSaveStream.h"
#include "feCore/CFSystem.h"

// Keeps two separate alphas for a prop and blends them into the one to draw with. A fade request
// records the starting alpha, the change and the time; Update then advances the timer by the
// frame's seconds and works the alpha out afresh from those values. The camera side also restarts
// itself: once faded, it counts a restore timer down and asks for its own fade-in. Init has to run
// before use, because the constructor leaves both alphas at 0 and the camera record not VISIBLE.
const float FADE_PROP_MESH_CAMERA_FLOOR = 0.15f;
const float FADE_PROP_MESH_RESTORE_DELAY = 0.5f;

CFadePropMesh::CFadePropMesh() : m_boInitialised(0) {
  memset(&m_xActorAlphaData, 0, sizeof m_xActorAlphaData);
  memset(&m_xCameraAlphaData, 0, sizeof m_xCameraAlphaData);
}

void CFadePropMesh::Init(float i_fInitialActorAlpha) {
  memset(&m_xCameraAlphaData, 0, sizeof m_xCameraAlphaData);
  // A camera alpha of 1 leaves the actor alpha as it is in GetCalculatedActorAlpha: 0.15 + (a -
  // 0.15) * 1 = a.
  m_xCameraAlphaData.xAlphaDate.fCurrentAlpha = 1.0f;
  m_xCameraAlphaData.xAlphaDate.eAlphaFadeState = EACTORALPHAFADESTATE_VISIBLE;
  memset(&m_xActorAlphaData, 0, sizeof m_xActorAlphaData);
  m_xActorAlphaData.fCurrentAlpha = i_fInitialActorAlpha;
  m_xActorAlphaData.eAlphaFadeState = EACTORALPHAFADESTATE_IDLE;
  m_boInitialised = 1;
}

void CFadePropMesh::Update() {
  UpdateActorAlphaFade();
  UpdateCameraAlphaFade();
}

// The timer advanced by the frame and held at the fade time; whether the fade has run its time.
static bool AdvanceFade(CActorAlphaData& a) {
  a.fFadeTimer += CFSystem::deltaTSeconds;
  // Holding the timer at the fade time makes the equality below exact. A fade of 0 seconds is
  // therefore done on its first update.
  if (a.fFadeTimer > a.fFadeTime) a.fFadeTimer = a.fFadeTime;
  return a.fFadeTimer == a.fFadeTime;
}

// The part of the change done so far (all of it for a fade of no time).
static float FadeProgress(const CActorAlphaData& a) {
  // A change of -0.6 over 2 seconds gives -0.15 after half a second. The test keeps a zero time
  // from being a divisor.
  return a.fFadeTime != 0.0f ? a.fAlphaChange * a.fFadeTimer / a.fFadeTime : a.fAlphaChange;
}

void CFadePropMesh::UpdateActorAlphaFade() {
  CActorAlphaData& a = m_xActorAlphaData;
  if (a.eAlphaFadeState == EACTORALPHAFADESTATE_IDLE) {
    // Cleared on the update after the fade ends, since the update that finishes a fade only sets
    // IDLE.
    a.boAlphaChanging = 0;
  } else if (a.eAlphaFadeState == EACTORALPHAFADESTATE_FADING) {
    const bool done = AdvanceFade(a);
    a.fCurrentAlpha = a.fInitialAlpha + FadeProgress(a);
    if (done) a.eAlphaFadeState = EACTORALPHAFADESTATE_IDLE;
  }
}

void CFadePropMesh::FadeActorAlpha(float i_fTargetAlpha, float i_fFadeTime) {
  CActorAlphaData& a = m_xActorAlphaData;
  // Asking for the alpha already held starts nothing and leaves the state untouched.
  if (i_fTargetAlpha == a.fCurrentAlpha) return;
  a.boAlphaChanging = 1;
  a.fAlphaChange = i_fTargetAlpha - a.fCurrentAlpha;
  a.fFadeTime = i_fFadeTime;
  a.fFadeTimer = 0.0f;
  // A new request replaces a running fade and goes on from the alpha reached so far, not from the
  // old target.
  a.fInitialAlpha = a.fCurrentAlpha;
  a.eAlphaFadeState = EACTORALPHAFADESTATE_FADING;
}

void CFadePropMesh::AlterActorAlphaByAmount(float i_fAmount, float i_fFadeTime) {
  float target = m_xActorAlphaData.fCurrentAlpha + i_fAmount;
  // From 0.9, an amount of 0.3 gives 1.2 and is held at 1. The sum starts from the current alpha,
  // even in the middle of a fade.
  target = target < 0.0f ? 0.0f : (target > 1.0f ? 1.0f : target);
  FadeActorAlpha(target, i_fFadeTime);
}

// Whether the current level's active camera asks props to keep their own alpha.
static bool ActiveCameraIgnoresFade() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CCameraManager* cameras = level ? level->m_pxCameraManager : nullptr;
  const CCameraBaseNode* camera = cameras ? cameras->m_pxActiveCamera : nullptr;
  // If any link on the way to the camera's entity info is null, the answer is false and the camera
  // fade applies.
  return camera && camera->m_pxEntityInfo && camera->m_pxEntityInfo->ignoreCameraFade;
}

float CFadePropMesh::GetCalculatedActorAlpha() const {
  const float a = m_xActorAlphaData.fCurrentAlpha;
  // An actor alpha at or under the floor is returned as it is; the formula below would raise 0.1
  // to 0.15 at a camera alpha of 0.
  if (a <= FADE_PROP_MESH_CAMERA_FLOOR || ActiveCameraIgnoresFade()) return a;
  // Only the part above the floor is scaled: actor alpha 1 with camera alpha 0.5 gives 0.15 + 0.85
  // * 0.5 = 0.575.
  return FADE_PROP_MESH_CAMERA_FLOOR + (a - FADE_PROP_MESH_CAMERA_FLOOR) * m_xCameraAlphaData.xAlphaDate.fCurrentAlpha;
}

void CFadePropMesh::FadeCameraAlpha(int boFadeOut, float i_fFadeTime) {
  CActorAlphaData& c = m_xCameraAlphaData.xAlphaDate;
  const EActorAlphaFadeState state = c.eAlphaFadeState;
  const bool fadedOrFading = state == EACTORALPHAFADESTATE_FADED || state == EACTORALPHAFADESTATE_FADINGOUT;
  if (boFadeOut) {
    if (fadedOrFading) {
      // A repeated request does not restart the fade, it only refills the restore timer. That
      // timer runs down in the FADED state alone, so requests closer together than the delay keep
      // the prop faded.
      m_xCameraAlphaData.fRestoreTimer = FADE_PROP_MESH_RESTORE_DELAY;
      return;
    }
    if (state == EACTORALPHAFADESTATE_VISIBLE) c.fFadeTimer = 0.0f;
    else if (state == EACTORALPHAFADESTATE_FADINGIN) c.fFadeTimer = i_fFadeTime * c.fCurrentAlpha;
    // The change is stored as a positive amount, which UpdateCameraAlphaFade subtracts, so a
    // finished fade-out ends at 0.
    c.fInitialAlpha = c.fAlphaChange = c.fCurrentAlpha;
    c.fFadeTime = i_fFadeTime;
    c.boAlphaChanging = 1;
    c.eAlphaFadeState = EACTORALPHAFADESTATE_FADINGOUT;
    return;
  }
  // A prop that is visible or already coming back has nothing to undo.
  if (!fadedOrFading) return;
  c.fFadeTimer = state == EACTORALPHAFADESTATE_FADED ? 0.0f : i_fFadeTime * (1.0f - c.fCurrentAlpha);
  c.fInitialAlpha = c.fCurrentAlpha;
  c.fAlphaChange = 1.0f - c.fCurrentAlpha;
  c.fFadeTime = i_fFadeTime;
  c.boAlphaChanging = 1;
  c.eAlphaFadeState = EACTORALPHAFADESTATE_FADINGIN;
}

void CFadePropMesh::UpdateCameraAlphaFade() {
  CActorAlphaData& c = m_xCameraAlphaData.xAlphaDate;
  switch (c.eAlphaFadeState) {
    case EACTORALPHAFADESTATE_FADED:
      m_xCameraAlphaData.fRestoreTimer -= CFSystem::deltaTSeconds;
      if (m_xCameraAlphaData.fRestoreTimer <= 0.0f) {
        m_xCameraAlphaData.fRestoreTimer = 0.0f;
        // The return takes as long as the fade-out did, because its stored time is passed on.
        FadeCameraAlpha(0, c.fFadeTime);
      }
      break;
    case EACTORALPHAFADESTATE_FADINGIN: {
      const bool done = AdvanceFade(c);
      c.fCurrentAlpha = c.fInitialAlpha + FadeProgress(c);
      if (done) c.eAlphaFadeState = EACTORALPHAFADESTATE_VISIBLE;
      break;
    }
    case EACTORALPHAFADESTATE_FADINGOUT: {
      const bool done = AdvanceFade(c);
      c.fCurrentAlpha = c.fInitialAlpha - FadeProgress(c);
      if (done) c.eAlphaFadeState = EACTORALPHAFADESTATE_FADED;
      break;
    }
    default:
      break;
  }
}

static void WriteAlpha(char** cursor, const CActorAlphaData& a) {
  // ReadAlpha has to take the seven values in this same order.
  UtilWriteFloat(cursor, a.fCurrentAlpha);
  UtilWriteFloat(cursor, a.fInitialAlpha);
  UtilWriteFloat(cursor, a.fAlphaChange);
  UtilWriteFloat(cursor, a.fFadeTimer);
  UtilWriteFloat(cursor, a.fFadeTime);
  UtilWriteInt(cursor, (int)a.eAlphaFadeState);
  UtilWriteInt(cursor, a.boAlphaChanging);
}

// A state outside the six is kept as IDLE for the actor record and VISIBLE for the camera's, so that
// a damaged record cannot leave a fade that never ends.
static void ReadAlpha(char** cursor, CActorAlphaData& a, EActorAlphaFadeState fallback) {
  int state = 0;
  UtilReadFloat(cursor, &a.fCurrentAlpha);
  UtilReadFloat(cursor, &a.fInitialAlpha);
  UtilReadFloat(cursor, &a.fAlphaChange);
  UtilReadFloat(cursor, &a.fFadeTimer);
  UtilReadFloat(cursor, &a.fFadeTime);
  UtilReadInt(cursor, &state);
  UtilReadInt(cursor, &a.boAlphaChanging);
  a.eAlphaFadeState = state >= 0 && state < EACTORALPHAFADESTATE_NOOF ? (EActorAlphaFadeState)state : fallback;
}

int CFadePropMesh::UserFunction1(void*) {
  char** cursor = g_ppSaveDataPos;
  WriteAlpha(cursor, m_xActorAlphaData);
  WriteAlpha(cursor, m_xCameraAlphaData.xAlphaDate);
  UtilWriteFloat(cursor, m_xCameraAlphaData.fRestoreTimer);
  UtilWriteInt(cursor, m_boInitialised);
  return 1;
}

int CFadePropMesh::UserFunction2(void*) {
  char** cursor = g_ppSaveDataPos;
  memset(&m_xActorAlphaData, 0, sizeof m_xActorAlphaData);
  memset(&m_xCameraAlphaData, 0, sizeof m_xCameraAlphaData);
  ReadAlpha(cursor, m_xActorAlphaData, EACTORALPHAFADESTATE_IDLE);
  ReadAlpha(cursor, m_xCameraAlphaData.xAlphaDate, EACTORALPHAFADESTATE_VISIBLE);
  UtilReadFloat(cursor, &m_xCameraAlphaData.fRestoreTimer);
  UtilReadInt(cursor, &m_boInitialised);
  return 1;
}
