// The front end's pulsing background overlay (see the header).
#include "CFullFrontEndOverlay.h"

#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "feCore/fChangeFactor.h"
#include "qexp_FullFrontEndOverlay.h"

// Runs an overlay's alpha up and down in straight ramps. Update adds the frame time to
// m_fadeTimer, turns it into a share of the fade time, mirrors that when falling and applies the
// clamped alpha. PostLoadFixup must read the settings before it picks the random phase, which is a
// share of the fade time.
static const float OVERLAY_RISING_CHANCE = 0.45f;
static const int OVERLAY_ALPHA_LIMIT = 126;

static float RandomFraction() { return (float)bmVanillaRand() * (1.0f / 32767.0f); }

CFullFrontEndOverlay::CFullFrontEndOverlay() { SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE); }

void CFullFrontEndOverlay::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeTextureOverlay::PostLoadFixup(world, passNumber);
  const CECFullFrontEndOverlay* e = dynamic_cast<const CECFullFrontEndOverlay*>(entityClass);
  if (e) {
    m_maxAlpha = e->maxAlpha;
    m_minAlpha = e->minAlpha;
    m_fadeTime = e->fadeTime;
  }
  const float u1 = RandomFraction(), u2 = RandomFraction();
  m_fadeTimer = u1 * m_fadeTime;
  m_fadingUp = u2 > OVERLAY_RISING_CHANCE;
  m_alphaValue = e ? e->startAlpha : 50;
  Update();
}

void CFullFrontEndOverlay::Update() {
  CFWorldNode::Update();
  m_fadeTimer += CFSystem::deltaTSeconds;
  // A fade time of 0 would divide by zero: such an overlay sits at its upper alpha.
  const float ratio = m_fadeTime > 0.0f ? m_fadeTimer / m_fadeTime : 1.0f;
  const float f = m_fadingUp ? ratio : 1.0f - ratio;
  // With alphas 10 and 70, a factor of 0.5 gives 45. A factor of 1 gives 80, which the clamp below
  // brings down to 70.
  m_alphaValue = (int)((float)m_maxAlpha * f) + m_minAlpha;
  if (m_fadeTimer >= m_fadeTime) {
    m_fadingUp = !m_fadingUp;
    m_fadeTimer = 0.0f;
  }
  if (m_alphaValue < 0)
    m_alphaValue = 0;
  else if (m_alphaValue < m_minAlpha)
    m_alphaValue = m_minAlpha;
  if (m_alphaValue > OVERLAY_ALPHA_LIMIT)
    m_alphaValue = OVERLAY_ALPHA_LIMIT;
  else if (m_alphaValue > m_maxAlpha)
    m_alphaValue = m_maxAlpha;
  AlterToAlpha((unsigned char)(m_alphaValue & 0xFF), 0.0f, EFCHANGETYPE_NONE);
}
