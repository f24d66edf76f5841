// STAND-IN until the character animation system lands: a character's overlay animations by id, each
// started overlay flagged active for a fixed time (CHARACTER_ANIM_STAND_IN_OVERLAY_TIME seconds of
// Update) or until it is stopped, every call recorded in g_scriptCallLog. Replaced by the animation
// system's own class.
#pragma once
#include "Game/ScriptCallLogStandIns.h"
#include "feCore/CFSystem.h"

class CPropCharacter;

/// EPSEOVERLAY_ANIM_ID_NOOF_ENTRIES.
#define CHARACTER_OVERLAY_ANIM_COUNT 109
#define CHARACTER_ANIM_STAND_IN_OVERLAY_TIME 1.0f

class CPropCharacterAnimSystem {
 public:
  CPropCharacterAnimSystem() {}
  explicit CPropCharacterAnimSystem(CPropCharacter* i_pxCharacter) : m_pxCharacter(i_pxCharacter) {}
  virtual ~CPropCharacterAnimSystem() {}
  /// Starts an overlay; 0 for an id outside the table or while overlays are disabled.
  int OverlaySingleAnim(int overlayId, float blendIn, float blendOut, unsigned int flags) {
    g_scriptCallLog.Add("CPropCharacterAnimSystem::OverlaySingleAnim(%d, %g, %g, %u)", overlayId, blendIn, blendOut, flags);
    if (!ValidId(overlayId) || !m_boOverlayAnimEnabled) return 0;
    m_boaOverlayActive[overlayId] = 1;
    m_afOverlayTimeLeft[overlayId] = CHARACTER_ANIM_STAND_IN_OVERLAY_TIME;
    m_aboOverlayFrameSet[overlayId] = 0;
    return 1;
  }
  void OverlaySingleCustomAnim(unsigned int animCRC, float blendIn, float blendOut, int repeat) {
    g_scriptCallLog.Add("CPropCharacterAnimSystem::OverlaySingleCustomAnim(%08X, %g, %g, %d)", animCRC, blendIn, blendOut,
                        repeat);
  }
  void StopOverlayAnim(int overlayId, float blendOut) {
    g_scriptCallLog.Add("CPropCharacterAnimSystem::StopOverlayAnim(%d, %g)", overlayId, blendOut);
    if (ValidId(overlayId)) m_boaOverlayActive[overlayId] = 0;
  }
  void StopAllOverlayAnims(float blendOut) {
    g_scriptCallLog.Add("CPropCharacterAnimSystem::StopAllOverlayAnims(%g)", blendOut);
    for (int& active : m_boaOverlayActive) active = 0;
  }
  /// Every overlay but the one kept blends out.
  void StopAllOverlayAnims(float blendOut, int keptOverlayId) {
    g_scriptCallLog.Add("CPropCharacterAnimSystem::StopAllOverlayAnims(%g, %d)", blendOut, keptOverlayId);
    for (int i = 0; i < CHARACTER_OVERLAY_ANIM_COUNT; ++i)
      if (i != keptOverlayId) m_boaOverlayActive[i] = 0;
  }
  /// Starts the chained overlay when the source blends out (the stand-in records the chain only).
  void OverlayChainSingleAnim(int chainMode, int chainedId, int sourceId, float blendIn, float blendOut) {
    g_scriptCallLog.Add("CPropCharacterAnimSystem::OverlayChainSingleAnim(%d, %d, %d, %g, %g)", chainMode, chainedId,
                        sourceId, blendIn, blendOut);
    m_eChainMode = chainMode;
  }
  /// Places an overlay at a position 0..1 of its animation (kept; the stand-in records nothing).
  void SetAnimationFrame(int overlayId, float frame, int) {
    if (ValidId(overlayId)) m_afOverlayFrame[overlayId] = frame, m_aboOverlayFrameSet[overlayId] = 1;
  }
  void SetAnimationSpeed(int overlayId, float speed) {
    g_scriptCallLog.Add("CPropCharacterAnimSystem::SetAnimationSpeed(%d, %g)", overlayId, speed);
  }
  /// The overlay's playing position 0..1: the one placed by hand, else the share of its time played.
  float GetOverlayAnimFrame(int overlayId, int) const {
    if (!ValidId(overlayId)) return 0.0f;
    if (m_aboOverlayFrameSet[overlayId]) return m_afOverlayFrame[overlayId];
    return m_boaOverlayActive[overlayId] ? 1.0f - m_afOverlayTimeLeft[overlayId] / CHARACTER_ANIM_STAND_IN_OVERLAY_TIME
                                         : 0.0f;
  }
  /// Counts the active overlays' time down.
  void Update() {
    ++m_nUpdates;
    for (int i = 0; i < CHARACTER_OVERLAY_ANIM_COUNT; ++i)
      if (m_boaOverlayActive[i] && (m_afOverlayTimeLeft[i] -= CFSystem::deltaTSeconds) <= 0.0f) m_boaOverlayActive[i] = 0;
  }
  CPropCharacter* m_pxCharacter = nullptr;
  int m_boOverlayAnimEnabled = 1;
  int m_boaOverlayActive[CHARACTER_OVERLAY_ANIM_COUNT] = {};
  float m_afOverlayTimeLeft[CHARACTER_OVERLAY_ANIM_COUNT] = {};
  float m_afOverlayFrame[CHARACTER_OVERLAY_ANIM_COUNT] = {};
  int m_aboOverlayFrameSet[CHARACTER_OVERLAY_ANIM_COUNT] = {};
  int m_nUpdates = 0;
  int m_eChainMode = 0;  // EOVERLAYANIMCHAIN_NONE

 private:
  static bool ValidId(int id) { return id >= 0 && id < CHARACTER_OVERLAY_ANIM_COUNT; }
};
