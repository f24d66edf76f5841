// The texture widget (see the header).
#include "COverlayVariableTexture.h"

#include <initializer_list>
#include <math.h>

#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Player/CPropMainCharacter.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "feCore/fChangeFactor.h"
#include "qexp_VariableTextureOverlay.h"

namespace {
const float kPi = 3.14159265358979f;
const float kFullAlpha = 127.0f;

// Keeps the main and the optional overlay at the same alpha; an unset one is skipped.
void SetAlpha(const CECVariableTextureOverlay* e, unsigned char alpha) {
  for (const TFWorldNodeRef* ref : {&e->overlay, &e->optionalOverlay})
    if (CFWorldNodeOverlay* o = dynamic_cast<CFWorldNodeOverlay*>(ref->Node())) o->AlterToAlpha(alpha, 0.0f, EFCHANGETYPE_NONE);
}
}  // namespace

// Visibility is applied on every call, but sound, alpha and fade timer are touched only when the
// state flips, so repeated changes within one state do not restart the sound.
void COverlayVariableTexture::ValueChanged() {
  COverlayVariableSet::ValueChanged();
  const CECVariableTextureOverlay* e = dynamic_cast<const CECVariableTextureOverlay*>(m_pxEntityInfo);
  CFWorldNode* overlay = e ? e->overlay.Node() : nullptr;
  if (!overlay) return;
  m_boActive = OnOffState();
  overlay->ShowNode(m_boActive);
  if (CFWorldNode* optional = e->optionalOverlay.Node()) optional->ShowNode(m_boActive);
  if (m_boActive == m_boLastState) return;
  m_boLastState = m_boActive;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CSFXManager* sounds = level ? level->m_pxSFXManager : nullptr;
  if (m_boActive) {
    if (sounds && e->sfxSample) {
      CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
      // Without the positional setting or a player there is no transform, and the sound is played
      // as non-positional.
      CFTransform* at = e->positional && player ? player->transform : nullptr;
      sounds->PlayAdvancedSound(e->sfxSample, 255, 0, at, nullptr, at != nullptr, 0, 0, 0xFFFFFFFFu, 0.0f);
    }
    // A fade may have left the overlays at a partial alpha.
    SetAlpha(e, (unsigned char)kFullAlpha);
  } else if (sounds && e->sfxSample) {
    sounds->StopSound(e->sfxSample);
  }
  m_fFadeTimer = 0.0f;
}

// The base runs first, as it may call ValueChanged and so alter the active state and the timer
// used here.
void COverlayVariableTexture::Update() {
  COverlayVariableSet::Update();
  const CECVariableTextureOverlay* e = dynamic_cast<const CECVariableTextureOverlay*>(m_pxEntityInfo);
  // A fade speed of 0 means no pulsing, and the test also guards the division below.
  if (!m_boActive || !e || !e->overlay.Node() || e->fadeSpeed == 0.0f) return;
  m_fFadeTimer += CFSystem::deltaTSeconds;
  if (m_fFadeTimer >= e->fadeSpeed) m_fFadeTimer -= e->fadeSpeed;
  // The alpha follows half a sine per period: with a fade speed of 2 and a timer of 0.5, the sine
  // is about 0.707 and the alpha about 89.
  SetAlpha(e, (unsigned char)(bmVanillaSinApprox(kPi * m_fFadeTimer / e->fadeSpeed) * kFullAlpha));
}
