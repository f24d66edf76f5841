// The move animations of the character animation system's stand-in (see the header).
#include <math.h>

#include "CPropMainCharacter.h"
#include "CharacterAnimSystemStandIns.h"
#include "bActor/animTree.h"
#include "bKernel/crc.h"
#include "feCore/CFAnimActorResource.h"

namespace {

/// Blend rates of the move animations (per second).
const float kMoveBlendRate = 4.0f, kMoveBlendRateRunning = 2.0f, kMoveBlendRateFourStages = 2.0f;

unsigned int Name(const char* animation) { return bkStringCRC(animation, 0); }

/// The move animations of a main character of the control type; returns how many.
int MainCharacterMoveAnims(EPSEMainCharacterControlType type, unsigned int* crc) {
  // The order matters: UpdateMoveAnims spreads the entries evenly over a blend from 0 to 1, so
  // they run from standing to fastest. The array must have room for four.
  crc[0] = Name("breathe");
  switch (type) {
    case EPSEMAIN_CHARACTER_CONTROL_TYPE_WAKEY_SHAKEY_GIANT_NIMBREL:
    case EPSEMAIN_CHARACTER_CONTROL_TYPE_SNEAKY_SNEAKY_NIMBREL:
      return 1;
    case EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_GIANT_NIMBREL:
    case EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE:
      crc[3] = Name(type == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE ? "phonebooth_breathe" : "boostsprint");
      crc[1] = Name("walk"), crc[2] = Name("run");
      return 4;
    default:
      crc[1] = Name("walk"), crc[2] = Name("run");
      return 3;
  }
}

// A zero blend time applies the weight immediately, because the fading is done by m_fBlendMove and
// a second fade in the tree would lag behind it.
void SetBlendAtOnce(_TBAnimTreeNode* node, float weight) {
  if (node) baAnimTreeSetNodeBlend(node, weight, 0.0f, -1.0f, BANIMTREEBLEND_NODE);
}

}  // namespace

int CPropCharacterAnimSystem::Initialise() {
  // Other characters than the main one breathe only (the asteroid character's own breath comes with
  // its class).
  unsigned int crc[CHARACTER_ANIM_MAX_MOVE_STAGES] = {Name("breathe")};
  int stages = 1;
  if (CPropMainCharacter* main = m_pxCharacter ? dynamic_cast<CPropMainCharacter*>(m_pxCharacter) : nullptr)
    stages = MainCharacterMoveAnims(main->ControlType(), crc);
  return InitialiseAnims(crc, stages);
}

// The count must be from 1 to CHARACTER_ANIM_MAX_MOVE_STAGES, as the node array has no room for
// more.
int CPropCharacterAnimSystem::InitialiseAnims(const unsigned int* i_pnMoveAnimCRC, int i_nMoveAnimStages) {
  m_nMoveAnimStages = i_nMoveAnimStages;
  CFAnimTreeActorResource* actor =
      m_pxCharacter && m_pxCharacter->actorResource ? dynamic_cast<CFAnimTreeActorResource*>(m_pxCharacter->actorResource)
                                                    : nullptr;
  // These checks come before anything is attached, so an attempt repeated on each update while the
  // actor loads leaves no stray nodes behind.
  if (!actor || !actor->actorInstance || !actor->AnimationSetLoaded()) return 0;
  _TBAnimTreeNode* state = actor->AttachStateNode(nullptr, (int)Name("defaultState"), 0);
  if (!state) return 0;
  m_paxMoveAnimTreeNode[0] = state;
  for (int k = 0; k < i_nMoveAnimStages; ++k) {
    m_paxMoveAnimTreeNode[CHARACTER_ANIM_MOVE_FIRST + k] =
        actor->AttachAnimationNode(state, i_pnMoveAnimCRC[k], 1.0f, 0.0f, 0, -1);
    // Marks the move ids as active overlays; Update leaves ids below the first free one out of its
    // countdown, so they do not time out.
    m_boaOverlayActive[CHARACTER_ANIM_MOVE_FIRST + k] = 1;
  }
  SetBlendAtOnce(state, 1.0f);
  // Matches a move blend of 0, the value m_fBlendMove starts with: the first animation alone.
  for (int k = 0; k < i_nMoveAnimStages; ++k) SetBlendAtOnce(m_paxMoveAnimTreeNode[CHARACTER_ANIM_MOVE_FIRST + k], k ? 0.0f : 1.0f);
  m_boSystemReady = 1;
  // Drops a chain that was requested before the animations were attached.
  m_eChainMode = 0;
  return 1;
}

void CPropCharacterAnimSystem::UpdateMoveAnims() {
  if (!m_pxCharacter) return;
  if (!m_boSystemReady && !Initialise()) return;
  // Read after Initialise, which is what sets the count.
  const int stages = m_nMoveAnimStages;
  // States without a case for this stage count keep the current aim: a three-stage character that
  // goes from running to sprinting stays at 1, the run.
  float aim = m_fBlendMove.m_valueAim, rate = m_fBlendMove.m_speed;
  switch (m_pxCharacter->GetMoveState()) {
    case EPROPCHARACTERMOVESTATE_STANDING:
      // With one stage the aim has no visible effect, since the weight below is then fixed at 1.
      aim = stages == 1 ? 1.0f : 0.0f, rate = stages == 4 ? kMoveBlendRateFourStages : kMoveBlendRate;
      break;
    case EPROPCHARACTERMOVESTATE_WALKING:
      if (stages == 3) aim = 0.5f, rate = kMoveBlendRate;
      if (stages == 4) aim = 0.333f, rate = kMoveBlendRateFourStages;
      break;
    case EPROPCHARACTERMOVESTATE_RUNNING:
      // Up to the walk at 0.5 the blend moves at 4 a second, then at 2, so walk to run is the
      // slower half.
      if (stages == 3) aim = 1.0f, rate = m_fBlendMove.m_value < 0.5f ? kMoveBlendRate : kMoveBlendRateRunning;
      if (stages == 4) aim = 0.666f, rate = kMoveBlendRateFourStages;
      break;
    case EPROPCHARACTERMOVESTATE_SPRINTING:
      if (stages == 4) aim = 1.0f, rate = kMoveBlendRateFourStages;
      break;
    default:
      break;
  }
  m_fBlendMove.Init(aim, rate);
  m_fBlendMove.Update(CFSystem::deltaTSeconds);
  SetBlendAtOnce(m_paxMoveAnimTreeNode[0], 1.0f);
  for (int k = 0; k < stages; ++k) {
    // Distance from stage k, measured in stages. With three stages and a blend of 0.25, breathe
    // and walk are each 0.5 away and get weight 0.5, while run is 1.5 away and gets 0. At most two
    // neighbours play at once and their weights add up to 1.
    const float d = stages > 1 ? fabsf(m_fBlendMove.m_value - (float)k / (float)(stages - 1)) * (float)(stages - 1) : 0.0f;
    SetBlendAtOnce(m_paxMoveAnimTreeNode[CHARACTER_ANIM_MOVE_FIRST + k], d > 1.0f ? 0.0f : 1.0f - d);
  }
}
