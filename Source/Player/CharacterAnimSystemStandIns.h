// STAND-IN until the character animation system lands: a character's move animations ("breathe",
// "walk", "run" by its move state) cross-faded under one state node of its actor's animation tree,
// and its overlay animations by id, each started overlay flagged active for a fixed time
// (CHARACTER_ANIM_STAND_IN_OVERLAY_TIME seconds of Update) or until it is stopped, an overlay chained
// to another started when that one's time runs out, every overlay call recorded in g_scriptCallLog. Replaced by the animation system's own class.
#pragma once
#include "Game/CHomerLinear.h"
#include "Game/ScriptCallLogStandIns.h"
#include "feCore/CFSystem.h"

class CPropCharacter;
struct _TBAnimTreeNode;

/// The move animations' ids (overlay ids 1 to 4) and the most a character has.
#define CHARACTER_ANIM_MOVE_FIRST 1
#define CHARACTER_ANIM_MAX_MOVE_STAGES 4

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
    m_eChainMode = 0;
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
    m_eChainMode = 0;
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
  /// Starts the chained overlay when the source's time runs out; any overlay started or stopped before
  /// then cancels the chain.
  void OverlayChainSingleAnim(int chainMode, int chainedId, int sourceId, float blendIn, float blendOut) {
    g_scriptCallLog.Add("CPropCharacterAnimSystem::OverlayChainSingleAnim(%d, %d, %d, %g, %g)", chainMode, chainedId,
                        sourceId, blendIn, blendOut);
    m_eChainMode = chainMode;
    m_nChainedId = chainedId, m_nChainSourceId = sourceId;
    m_fChainBlendIn = blendIn, m_fChainBlendOut = blendOut;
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
  /// Counts the active overlays' time down, then cross-fades the move animations by the character's
  /// move state (attaching them first, once its actor and animations are there).
  void Update() {
    ++m_nUpdates;
    bool chainFires = false;
    for (int i = 0; i < CHARACTER_OVERLAY_ANIM_COUNT; ++i)
      if (i >= CHARACTER_ANIM_MOVE_FIRST + m_nMoveAnimStages && m_boaOverlayActive[i] &&
          (m_afOverlayTimeLeft[i] -= CFSystem::deltaTSeconds) <= 0.0f) {
        m_boaOverlayActive[i] = 0;
        chainFires |= m_eChainMode != 0 && i == m_nChainSourceId;
      }
    if (chainFires) OverlaySingleAnim(m_nChainedId, m_fChainBlendIn, m_fChainBlendOut, 0);
    UpdateMoveAnims();
  }
  /// Picks the character's move animations and attaches them; 0 while its actor or its animations
  /// are missing (retried on the next update).
  int Initialise();
  /// Attaches the "defaultState" state node and under it one looping node per move animation (the
  /// first at full weight); 0 without a character, an animation-tree actor or its instance.
  int InitialiseAnims(const unsigned int* i_pnMoveAnimCRC, int i_nMoveAnimStages);
  /// The move blend towards the character's move state, and each move animation's weight from it.
  void UpdateMoveAnims();
  /// The tree nodes: 0 the state node, 1 to 4 the move animations.
  _TBAnimTreeNode* m_paxMoveAnimTreeNode[CHARACTER_ANIM_MOVE_FIRST + CHARACTER_ANIM_MAX_MOVE_STAGES] = {};
  CHomerLinear m_fBlendMove = {0.0f, 0.0f, 0.0f};
  int m_nMoveAnimStages = 0;
  int m_boSystemReady = 0;
  CPropCharacter* m_pxCharacter = nullptr;
  int m_boOverlayAnimEnabled = 1;
  int m_boaOverlayActive[CHARACTER_OVERLAY_ANIM_COUNT] = {};
  float m_afOverlayTimeLeft[CHARACTER_OVERLAY_ANIM_COUNT] = {};
  float m_afOverlayFrame[CHARACTER_OVERLAY_ANIM_COUNT] = {};
  int m_aboOverlayFrameSet[CHARACTER_OVERLAY_ANIM_COUNT] = {};
  int m_nUpdates = 0;
  int m_eChainMode = 0;  // EOVERLAYANIMCHAIN_NONE
  int m_nChainedId = 0, m_nChainSourceId = -1;
  float m_fChainBlendIn = 0.0f, m_fChainBlendOut = 0.0f;

 private:
  static bool ValidId(int id) { return id >= 0 && id < CHARACTER_OVERLAY_ANIM_COUNT; }
};
