/*
 * Runs the puff as a size between 0 and PUFF_MAX_SIZE: Input picks the substate from the attack
 * button, and Update moves the size and derives the overlay frame, the slowdown and the push from
 * it. Holding the button leads from START to PUFF and letting go leads to END, which returns to
 * START on a new press or to the Move state at size zero. Blow then hits the simulation objects
 * that BlowStrength places inside the cone. LoseFocus undoes the overlays, flags, speed scale,
 * effects and sound.
 */
#include "CMainCharacterStatePuff.h"

#include <math.h>

#include "CPropMainCharacter.h"
#include "FlightNodes.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/UtilMaths.h"
#include "bCollision/body.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "frRuntime/CFWorldSector.h"

static const char* const kBlowLoopSound = "s_tobbo_blow_loop.wav";
static const unsigned char kFullVolume = 255;
// The size grows this much a second while inflating and shrinks twice as fast while collapsing.
static const float kGrowPerSecond = 500.0f, kShrinkPerSecond = 1000.0f;
// The blow loop starts once the puff is half grown.
static const float kBlowLoopSize = 250.0f;
// The puffed character moves at down to half speed; it counts as sluggish above this size.
static const float kSluggishSize = 0.25f, kFullPuffSlowdown = 0.5f;
static const float kSluggishScaleDown = 4.0f;
// Overlay blends.
static const float kReblowBlend = 0.2f, kStopBlend = 0.2f, kEndBlend = 0.1f;
// The start overlay is scrubbed up to this share of its length.
static const float kStartScrubShare = 0.99f;
// The blow comes from this far above the character's origin.
static const float kBlowHeight = 85.0f;
// The cone: it widens up to this far ahead (reaching full width at 0.6 of it), then ends in a ball.
static const float kConeLength = 300.0f, kConeWideningLength = kConeLength * 0.6f;
// Both margins are added to the object's own radius, so at full width an object of radius 50 takes
// the whole push within 100 of the axis and none beyond 250.
static const float kInnerMargin = 50.0f, kOuterMargin = 200.0f;
// The push: its length at full strength against the object's radius, and the flutter on top.
static const float kPushScale = 100.0f, kPushRadiusBias = 500.0f, kFlutter = 50.0f;
// Objects in these collision groups (bits from the least significant) are never blown.
static const int kUnblowableGroups = (1 << 16) | (1 << 19) | (1 << 20);
static const float kPi = 3.14159265f;

// Without a sound manager this returns null, which leaves m_pxPuffSound empty, so Update asks
// again on its next growing frame.
static CFSoundResource* PlayBlowLoop(CPropMainCharacter* c) {
  CSFXManager* sounds = FlightLevelSounds();
  if (!sounds) return nullptr;
  return sounds->PlayAdvancedSound(bkStringCRC(kBlowLoopSound, 0), kFullVolume, 1, c->transform, nullptr, 1, 0, 0,
                                   (unsigned int)-1, 0.0f);
}

// Accepts a null effect, because GainFocus leaves both pointers null when the character info is
// missing.
static void Switch(CFWorldNodeEffect* effect, int i_boOn) {
  if (!effect) return;
  if (i_boOn)
    effect->SwitchOn();
  else
    effect->SwitchOff();
}

void CMainCharacterStatePuff::GainFocus() {
  CMainCharacterState::GainFocus();
  CPropMainCharacter* c = MainCharacter();
  m_ePuffSubstate = EPUFFSUBSTATE_START;
  m_fPuffSize = 0.0f;
  c->m_fSluggishScaleDown = kSluggishScaleDown;
  if (CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem)
    anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_PUFFSTART, 0.0f, 0.0f, 0);
  const CECMainCharacter* info = c->MainCharacterInfo();
  m_pxWindConeEffect = info ? FlightEffect(info->tobbleBlowFX) : nullptr;
  Switch(m_pxWindConeEffect, 1);
  m_pxBlowBubblesEffect = info ? FlightEffect(info->tobbleBlowBubbles) : nullptr;
}

void CMainCharacterStatePuff::Input() {
  CMainCharacterState::Input();
  CPropMainCharacter* c = MainCharacter();
  c->FallTest(0);
  c->JumpTest();
  CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem;
  if (c->m_xControlData.m_uFlags & CONTROL_boAttack1Down) {
    // START and PUFF carry on untouched while the button stays down; only a collapse is turned
    // round. One caught at size 300 needs another 0.4 seconds to be full again.
    if (m_ePuffSubstate != EPUFFSUBSTATE_END) return;
    // Blowing again carries on from the size the collapse has reached.
    m_ePuffSubstate = EPUFFSUBSTATE_START;
    if (anims) {
      anims->StopOverlayAnim(EPSEOVERLAY_ANIM_ID_PUFFEND, kStopBlend);
      anims->StopOverlayAnim(EPSEOVERLAY_ANIM_ID_PUFFSTART, kStopBlend);
      anims->StopOverlayAnim(EPSEOVERLAY_ANIM_ID_PUFF, kStopBlend);
      anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_PUFFSTART, kReblowBlend, 0.0f, 0);
    }
    // Only the wind cone comes back here; the bubbles wait until Update reaches the full size
    // again.
    Switch(m_pxWindConeEffect, 1);
  } else if (m_ePuffSubstate != EPUFFSUBSTATE_END) {
    // Leaving the other two substates here makes this branch run once per release; Update alone
    // finishes the collapse.
    m_ePuffSubstate = EPUFFSUBSTATE_END;
    if (anims) {
      anims->StopOverlayAnim(EPSEOVERLAY_ANIM_ID_PUFFSTART, kStopBlend);
      anims->StopOverlayAnim(EPSEOVERLAY_ANIM_ID_PUFF, kStopBlend);
      anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_PUFFEND, kEndBlend, kEndBlend, 0);
    }
    Switch(m_pxWindConeEffect, 0);
    Switch(m_pxBlowBubblesEffect, 0);
  }
}

void CMainCharacterStatePuff::Update() {
  CMainCharacterState::Update();
  CPropMainCharacter* c = MainCharacter();
  CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem;
  switch (m_ePuffSubstate) {
    case EPUFFSUBSTATE_START:
      // The cap makes the size land exactly on the maximum, one second after starting from zero,
      // whatever the frame length.
      m_fPuffSize = fminf(m_fPuffSize + kGrowPerSecond * CFSystem::deltaTSeconds, PUFF_MAX_SIZE);
      if (anims)
        anims->SetAnimationFrame(EPSEOVERLAY_ANIM_ID_PUFFSTART, m_fPuffSize / PUFF_MAX_SIZE * kStartScrubShare, 0);
      if (m_fPuffSize >= PUFF_MAX_SIZE) {
        m_ePuffSubstate = EPUFFSUBSTATE_PUFF;
        if (anims) {
          anims->StopOverlayAnim(EPSEOVERLAY_ANIM_ID_PUFFSTART, 0.0f);
          anims->OverlaySingleAnim(EPSEOVERLAY_ANIM_ID_PUFF, 0.0f, 0.0f, 0);
        }
        if (m_pxBlowBubblesEffect) {
          m_pxBlowBubblesEffect->Reset();
          m_pxBlowBubblesEffect->SwitchOn();
        }
      } else if (m_fPuffSize >= kBlowLoopSize && !m_pxPuffSound) {
        // The pointer survives a collapse and a new blow, so the loop is not started a second time
        // within one stay in the state.
        m_pxPuffSound = PlayBlowLoop(c);
      }
      break;
    // The size rests at its maximum here until Input sees the button released.
    case EPUFFSUBSTATE_PUFF:
      break;
    case EPUFFSUBSTATE_END:
      m_fPuffSize -= kShrinkPerSecond * CFSystem::deltaTSeconds;
      // The frame follows the size and not the time, so a puff that has shrunk to 300 shows the
      // end overlay at 1 - 300 / 500 = 0.4.
      if (anims) anims->SetAnimationFrame(EPSEOVERLAY_ANIM_ID_PUFFEND, 1.0f - m_fPuffSize / PUFF_MAX_SIZE, 0);
      if (m_fPuffSize <= 0.0f) {
        // The code after the switch still runs this frame, so the size is brought back to zero
        // first; a negative one would push the speed scale above 1.
        m_fPuffSize = 0.0f;
        m_stateSystem->ChangeToState(&c->m_xStates.xMove);
      }
      break;
  }
  c->CommonMovement();
  if (m_fPuffSize > kSluggishSize)
    c->m_uCommonControlFlags |= COMMONCONTROL_boSluggish;
  else
    c->m_uCommonControlFlags &= ~COMMONCONTROL_boSluggish;
  // Half a puff gives 1 - 0.5 * 250 / 500 = 0.75 of the normal speed, a full one 0.5.
  c->m_fSpeedScale = 1.0f - kFullPuffSlowdown * m_fPuffSize / PUFF_MAX_SIZE;
  c->m_uCommonControlFlags |= COMMONCONTROL_boSurpressRunAnim;
  Blow();
}

// Compares the distance from the axis with a width that grows with z. For radius 50 at z 90, k is
// 0.5, inner is 50 and outer 125, so an object 100 off the axis gets (125 - 100) / 75 = 0.33.
float CMainCharacterStatePuff::BlowStrength(const float* v, float r) {
  float inner, outer, d;
  if (v[2] < kConeLength) {
    const float k = v[2] / kConeWideningLength;
    inner = (r + kInnerMargin) * k;
    outer = (r + kOuterMargin) * k;
    d = sqrtf(v[0] * v[0] + v[1] * v[1]);
  } else {
    inner = r + kInnerMargin;
    outer = r + kOuterMargin;
    // From here the distance is taken from the point 300 ahead on the axis, which rounds off the
    // end: straight ahead, an object of radius 50 gets nothing from z 550 on.
    const float z = v[2] - kConeLength;
    d = sqrtf(v[0] * v[0] + v[1] * v[1] + z * z);
  }
  // At or behind the blow's origin the cone has no width: nothing there is pushed.
  if (outer <= inner) return 0.0f;
  if (d < inner) return 1.0f;
  if (d > outer) return 0.0f;
  return (outer - d) / (outer - inner);
}

/// A random share 0.5..1 of the flutter.
static float FlutterShare() { return 0.5f + 0.5f * ((float)bmVanillaRand() / 32767.0f); }

// Each object first passes a sphere test whose radius is the puff size plus its own, then the cone
// test. The cone's length is fixed, so it is the sphere that keeps a small puff from reaching far.
void CMainCharacterStatePuff::Blow() {
  CPropMainCharacter* c = MainCharacter();
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level || !level->sectors || !c->transform) return;
  // Into the blow's frame: the character's facing turned half a turn, inverted.
  float q[4] = {c->transform->orientation[0], c->transform->orientation[1], c->transform->orientation[2],
                c->transform->orientation[3]};
  QuatYAdd(q, kPi);
  // Negating x, y and z inverts a rotation only if the quaternion has unit length, so it is
  // normalised first.
  bmVanillaQuatNorm(q, q);
  q[0] = -q[0], q[1] = -q[1], q[2] = -q[2];
  const float* at = c->transform->position;
  for (int s = 0; s < level->noofSectors; ++s) {
    CFWorldSector* sector = level->sectors[s];
    if (!sector || !sector->sectorFlags.enabled || !sector->sectorFlags.visible) continue;
    CFWorldNode* head = sector->firstNodeOfType[EFWORLDNODETYPE_SIMULATIONOBJECT];
    // The nodes of one type are linked in a ring, so the walk ends on meeting the head again; a
    // null link ends it too.
    for (CFWorldNode* node = head; node;) {
      CPropBase* prop = dynamic_cast<CPropBase*>(node);
      if (prop && (node->nodeFlags.visible || node->nodeFlags.enabled) && node->transform &&
          !(prop->collisionGroups & kUnblowableGroups)) {
        _TBBody* body = prop->simObjectType == EFSIMOBJECT_BODY ? prop->body : nullptr;
        const float r = body && body->collision ? body->collision->boundingRadius : node->boundingRadius;
        const float* p = node->transform->position;
        float o[4] = {p[0] - at[0], p[1] - at[1], p[2] - at[2], 1.0f};
        const float reach = m_fPuffSize + r;
        if (o[0] * o[0] + o[1] * o[1] + o[2] * o[2] < reach * reach) {
          // Done after the sphere test on purpose: the reach counts from the character's origin,
          // the cone and the push direction from the blow's height.
          o[1] -= kBlowHeight;
          float local[4];
          bmVanillaQuatRotateVector2(local, q, o);
          const float strength = BlowStrength(local, r);
          if (strength > 0.0f) {
            const float length = sqrtf(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
            // Dividing by the length leaves a push of strength * 100 * size / (r + 500): at full
            // strength and size 500, radius 500 gets 50.
            const float scale = length > 0.0f ? strength * kPushScale * m_fPuffSize / (r + kPushRadiusBias) / length : 0.0f;
            float push[4] = {o[0] * scale, o[1] * scale, o[2] * scale, 1.0f};
            const float t = fmodf(CFSystem::timeRunningSeconds, 2.0f * kPi);
            const float flutter = strength * kFlutter;
            push[0] += sinf(t) * flutter * FlutterShare();
            // The vertical flutter runs at twice the rate of the other two axes, and each axis
            // draws its own random share.
            push[1] += cosf(fmodf(2.0f * t, 2.0f * kPi)) * flutter * FlutterShare();
            push[2] += cosf(t) * flutter * FlutterShare();
            prop->Hit(EPSEHIT_TYPE_PLAYER_PUFF, c, push, node->transform->position, 0.0f);
          }
        }
      }
      node = node->nextOfType;
      if (node == head) break;
    }
  }
}

void CMainCharacterStatePuff::LoseFocus() {
  CMainCharacterState::LoseFocus();
  CPropMainCharacter* c = MainCharacter();
  if (CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem) {
    anims->StopOverlayAnim(EPSEOVERLAY_ANIM_ID_PUFFSTART, kStopBlend);
    anims->StopOverlayAnim(EPSEOVERLAY_ANIM_ID_PUFF, kStopBlend);
    anims->StopOverlayAnim(EPSEOVERLAY_ANIM_ID_PUFFEND, kEndBlend);
  }
  c->m_uCommonControlFlags &= ~(COMMONCONTROL_boSluggish | COMMONCONTROL_boSurpressRunAnim);
  c->m_fSpeedScale = 1.0f;
  Switch(m_pxWindConeEffect, 0);
  Switch(m_pxBlowBubblesEffect, 0);
  if (m_pxPuffSound) {
    // The loop is stopped by the hash it was started with; the pointer only marks that it was
    // started, and clearing it lets the next puff start it again.
    if (CSFXManager* sounds = FlightLevelSounds()) sounds->StopSound(bkStringCRC(kBlowLoopSound, 0));
    m_pxPuffSound = nullptr;
  }
}
