// The temporary platform (see the header).
#include "CPropTemporaryPlatform.h"

#include "feCore/CFActorResource.h"
#include "feCore/CFSystem.h"

// Runs a platform through hidden, fade in, solid and fade out. ActivateTempPlatform starts the
// cycle and Update counts the timers down, moving on through ChangeToState, whose exit actions set
// the alpha, the simulation state and the next fade's timer. The platform is in the simulation
// from activation until the fade out ends, so it is already solid to others while it fades.
const float TEMPORARY_PLATFORM_FADE_TIME = 1.0f;

CPropTemporaryPlatform::CPropTemporaryPlatform()
    : m_eState(TEMP_PLATFORM_STATE_FADE_HIDDEN),
      m_boPermanent(0),
      m_fActivateTime(0.0f),
      m_fFadeTime(0.0f),
      m_fCurrentAlpha(0.0f),
      m_fMinAlpha(0.0f) {}

void CPropTemporaryPlatform::SetAlpha(float i_fAlpha) {
  m_fCurrentAlpha = i_fAlpha;
  // The alpha is remembered even when there is no actor to show it on.
  if (!actorResource) return;
  actorResource->fActorAlpha = i_fAlpha;
  actorResource->RefreshRenderPassFlags();
}

void CPropTemporaryPlatform::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  CPropPlatform::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass == fFirstFixupPassNumber) {
    if (CECTemporaryPlatform* ec = dynamic_cast<CECTemporaryPlatform*>(entityClass)) m_fMinAlpha = ec->fadeTransparency;
  }
  if (i_nFixupPass != fLastFixupPassNumber) return;
  SetAlpha(m_fMinAlpha);
  m_eState = TEMP_PLATFORM_STATE_FADE_HIDDEN;
  ExcludeFromSimulation(1);
}

void CPropTemporaryPlatform::ActivateTempPlatform(float i_fTime) {
  // A call during a running cycle is ignored; it does not extend the time.
  if (m_eState != TEMP_PLATFORM_STATE_FADE_HIDDEN) return;
  m_fActivateTime = i_fTime;
  ExcludeFromSimulation(0);
  if (i_fTime <= 0.0f) m_boPermanent = 1;
  m_eState = TEMP_PLATFORM_STATE_FADE_IN;  // FADE_HIDDEN's exit action is done above
  m_fFadeTime = TEMPORARY_PLATFORM_FADE_TIME;
}

void CPropTemporaryPlatform::ChangeToState(ETempPlatformStates i_eState) {
  switch (m_eState) {
    case TEMP_PLATFORM_STATE_FADE_IN:
      SetAlpha(1.0f);
      break;
    case TEMP_PLATFORM_STATE_FADE_OUT:
      ExcludeFromSimulation(1);
      SetAlpha(m_fMinAlpha);
      break;
    case TEMP_PLATFORM_STATE_FADE_HIDDEN:
      ExcludeFromSimulation(0);
      break;
    case TEMP_PLATFORM_STATE_FADE_SOLID:
      // Primes the timer that the fade out counts down.
      m_fFadeTime = TEMPORARY_PLATFORM_FADE_TIME;
      break;
    default:
      break;
  }
  m_eState = i_eState;
}

void CPropTemporaryPlatform::Update() {
  CPropPlatform::Update();
  const float dt = CFSystem::deltaTSeconds;
  switch (m_eState) {
    case TEMP_PLATFORM_STATE_FADE_IN:
      m_fFadeTime -= dt;
      if (m_fFadeTime > 0.0f)
        SetAlpha(1.0f - (1.0f - m_fMinAlpha) * m_fFadeTime);
      else
        ChangeToState(TEMP_PLATFORM_STATE_FADE_SOLID);
      break;
    case TEMP_PLATFORM_STATE_FADE_OUT:
      m_fFadeTime -= dt;
      if (m_fFadeTime > 0.0f)
        SetAlpha(m_fMinAlpha + (1.0f - m_fMinAlpha) * m_fFadeTime);
      else
        ChangeToState(TEMP_PLATFORM_STATE_FADE_HIDDEN);
      break;
    case TEMP_PLATFORM_STATE_FADE_SOLID:
      if (m_boPermanent) break;
      // The time runs only while solid, so a call for 5 seconds shows the platform for about 7,
      // fades included.
      m_fActivateTime -= dt;
      if (m_fActivateTime <= 0.0f) ChangeToState(TEMP_PLATFORM_STATE_FADE_OUT);
      break;
    default:
      break;
  }
}
