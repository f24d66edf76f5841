/*
 * Runs the on-foot attack as one state: GainFocus enters StartAttack, which picks the attack from
 * the control type and calls one of three start methods. For a spin, Update reads the state
 * system's clock, sweeps a hit cylinder each frame and asks for the move state at the end, while
 * Input can chain another spin through StartAttack without leaving the state. The ice ray is only
 * attached at the start; LoseFocus launches it, and also switches the spin effects off.
 */
#include "CMainCharacterStateAttack.h"

#include <math.h>

#include "CPropMainCharacter.h"
#include "Effects/Graphics.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/CStringCRC.h"
#include "LevelObjects/CProjectileManager.h"
#include "LevelObjects/CPropProjectile.h"
#include "bCollision/body.h"
#include "bCollision/collGeometry.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/CFWorldSector.h"

// Indexed by m_nTargetCostume, which StartAttack advances before it is used. Starting from 0, the
// spins therefore use entries 1, 2, 3, 0 and show frames 2, 0, 3, 0.
int nCostumeSequence[4] = {0, 2, 0, 3};
float SPIN_ATTACK_HEIGHT = 100.0f;

// The spins: the time the lead character's and the second character's last, the sixtieth after
// which a new press chains, and the hit cylinder's radius range, height, lift above the feet and push.
static const float kSpinEnd60ths = 50.0f, kSpinChainAfter60ths = 50.0f;
static const float kTobbleSpinEnd60ths = 53.0f, kTobbleSpinChainAfter60ths = 49.0f;
static const float kSpinRadiusMin = 25.0f, kSpinRadiusGrowth = 100.0f, kSpinHeight = 90.0f, kSpinLift = 10.0f;
static const float kSpinPush = 400.0f;
// The lead character's ramp: up over 2 sixtieths, down to the least radius by 40.
static const float kSpinRampUp60ths = 2.0f, kSpinRampDown60ths = 38.0f;
// The second character's ramp: up over 8, full (the costume on) to 26, down from 34 to 42.
static const float kTobbleRampUp60ths = 8.0f, kTobbleCostumeUntil60ths = 26.0f, kTobbleRampDownFrom60ths = 34.0f;
static const float kTobbleRampDown60ths = 8.0f;
static const float kTobbleSluggishScale = 4.0f;
// The wind the lead character's spin blows.
static const float kSpinWindMagnitude = 100.0f, kSpinWindRadiusScale = 3.0f;
// The spin effect's render priorities.
static const signed char kSpinFxMidgroundPriority = -11, kSpinFxForegroundPriority = 19;
static const unsigned int kAttachPositionAndOrientation = 0xC0000000u;
// The ice ray: its projectile kind, and the targets it looks for (within 50 degrees of the track
// ahead, so more than 130 degrees from the way back to the shooter, and closer than 1000).
static const int kIceRayProjectile = 9;
static const float kTargetAngle = 2.268928f, kTargetRangeSquared = 1000000.0f;
static const unsigned char kSoundVolume = 255;
static const float kSoundMinRange = 300.0f, kSoundMaxRange = 3000.0f;

/// The prop's own simulated body, or null.
static _TBBody* OwnBody(CPropBase* prop) { return prop->simObjectType == EFSIMOBJECT_BODY ? prop->body : nullptr; }

static CMainCharacterStateSystem* System(Util_CStateSystem* s) { return static_cast<CMainCharacterStateSystem*>(s); }

// The pointer to member lets one null check on the character's info serve every effect reference.
// The result can be null, so callers test it or pass it through a dynamic_cast.
static CFWorldNode* InfoNode(CPropMainCharacter* c, TFWorldNodeRef CECMainCharacter::*ref) {
  const CECMainCharacter* info = c->MainCharacterInfo();
  return info ? (info->*ref).Node() : nullptr;
}

static void PlaySpinAnim(CFWorldNode* node) {
  if (CPropBase* prop = dynamic_cast<CPropBase*>(node))
    prop->PlayAnimOfType(g_globalData.m_xStringCRCs[ESTRINGCRC_ANIM_SPINATTACK], EFANIMLOOPSTYLE_NONE, EFANIMIGNORE_NONE,
                         0, -1, 0.0f, 1.0f, 0.0f);
}

void CMainCharacterStateAttack::GainFocus() {
  CMainCharacterState::GainFocus();
  m_bReturnAnim = 0;
  m_bSpinBackward = 0;
  StartAttack();
}

void CMainCharacterStateAttack::StartAttack() {
  CPropMainCharacter* c = MainCharacter();
  const CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  switch (c->ControlType()) {
    case EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN: m_eAttackType = EATTACKTYPE_QF_SPINATTACK, m_boHasAttack = 1; break;
    case EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE: m_eAttackType = EATTACKTYPE_TOBBO_SPINATTACK, m_boHasAttack = 1; break;
    case EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_NIMBREL:
      m_eAttackType = EATTACKTYPE_NIMBREL_ICERAY;
      m_boHasAttack = level && level->m_eGameType == EPSEGAMETYPE_2_5D_PLATFORM;
      break;
    default: m_boHasAttack = 0; break;
  }
  // m_boHasAttack at 0 also keeps Input, Update and the effect clean-up in LoseFocus from treating
  // the state as a running spin.
  if (!m_boHasAttack) {
    m_stateSystem->ChangeToState(&c->m_xStates.xMove);
    return;
  }
  CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem;
  if (m_eAttackType == EATTACKTYPE_QF_SPINATTACK && anims) anims->StopOverlayAnim(EPSEOVERLAY_ANIM_ID_ATTACK, 0.0f);
  if (m_eAttackType == EATTACKTYPE_TOBBO_SPINATTACK) m_nTargetCostume = (m_nTargetCostume + 1) % 4;
  if (!anims) return;
  if (m_eAttackType == EATTACKTYPE_QF_SPINATTACK) StartSpin();
  if (m_eAttackType == EATTACKTYPE_TOBBO_SPINATTACK) StartTobbleSpin();
  if (m_eAttackType == EATTACKTYPE_NIMBREL_ICERAY) StartIceRay();
  // A chained spin stays in this state, so the clock has to be set back here for Update's ramp and
  // end time to run again.
  System(m_stateSystem)->m_timeInCurrentState60ths = 0.0f;
}

void CMainCharacterStateAttack::StartSpin() {
  CPropMainCharacter* c = MainCharacter();
  CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem;
  // A chained swing plays the other way while the first one's overlay is still on.
  const int swing = anims->m_boaOverlayActive[EPSEOVERLAY_ANIM_ID_ATTACK] ? EPSEOVERLAY_ANIM_ID_ATTACK2 : EPSEOVERLAY_ANIM_ID_ATTACK;
  anims->OverlaySingleAnim(swing, 0.0f, 0.2f, 0);
  CFWorldNode* fx = InfoNode(c, &CECMainCharacter::spinAttack);
  if (!fx) return;
  fx->EnableNode(1);
  fx->ShowNode(1);
  // A chained swing arrives with the effect still attached from the one before, so an attachment
  // is made only when there is none.
  if (!fx->attachmentInfo) fx->MakeAttachment(c, g_globalData.m_xStringCRCs[ESTRINGCRC_BONE_NECK], kAttachPositionAndOrientation, nullptr);
  PlaySpinAnim(fx);
  if (c->room) fx->ReattachNode(c->room, nullptr);
  if (CFWorldNodeAdvanced* advanced = dynamic_cast<CFWorldNodeAdvanced*>(fx)) {
    advanced->midgroundPriority = kSpinFxMidgroundPriority;
    advanced->foregroundPriority = kSpinFxForegroundPriority;
  }
}

void CMainCharacterStateAttack::StartTobbleSpin() {
  CPropMainCharacter* c = MainCharacter();
  CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem;
  // The sluggish flag lasts as long as the state: LoseFocus clears it for this attack, but leaves
  // the scale as set here.
  c->m_uCommonControlFlags |= COMMONCONTROL_boSluggish;
  c->m_fSluggishScaleDown = kTobbleSluggishScale;
  // Adding the 0-or-1 toggle to the first id picks one of two overlays, so their ids must stay
  // consecutive. The one used last is stopped and the other started: with the toggle at 0, id + 0
  // stops and id + 1 plays.
  anims->StopOverlayAnim(EPSEOVERLAY_ANIM_ID_TOBBO_SPINATTACK + m_bUseSecondayAnim, 0.1f);
  m_bUseSecondayAnim = !m_bUseSecondayAnim;
  const int spin = EPSEOVERLAY_ANIM_ID_TOBBO_SPINATTACK + m_bUseSecondayAnim;
  anims->OverlaySingleAnim(spin, 0.1f, 0.0f, 0);
  anims->SetAnimationSpeed(spin, 1.0f);
  CFWorldNode* fx = InfoNode(c, &CECMainCharacter::tobbleSpinFX);
  if (!fx) return;
  fx->EnableNode(1);
  fx->ShowNode(1);
  if (c->room) fx->ReattachNode(c->room, nullptr);
  // Unlike the lead character's effect, this one is attached again on each start, chained spins
  // included.
  fx->MakeAttachment(c, bkStringCRC("motion", 0), kAttachPositionAndOrientation, nullptr);
  PlaySpinAnim(fx);
}

void CMainCharacterStateAttack::StartIceRay() {
  CPropMainCharacter* c = MainCharacter();
  // The shot rate is used as the seconds between shots. With a rate of 0.5 and the last shot at
  // 10.0, an attack up to 10.5 creates no projectile, and the state simply goes back to move.
  if (!(c->m_fLastShotTime + c->m_xControlProfile.m_fIceRayShotRate < CFSystem::timeRunningSeconds)) return;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  CProjectileManager* projectiles = level ? level->m_pxProjectileManager : nullptr;
  CFWorldNodeAdvanced* helmet = dynamic_cast<CFWorldNodeAdvanced*>(InfoNode(c, &CECMainCharacter::chargeHelmet));
  m_pxAttachedProjectile =
      projectiles ? projectiles->CreateAndActorAttachProjectile(kIceRayProjectile, 1, helmet, bkStringCRC("fxnode", 0), 1)
                  : nullptr;
  if (!m_pxAttachedProjectile) return;
  if (helmet) helmet->UpdateAttachment();
  // Scale 1 gives a visual scale of 2.5 and a collision radius of 40.
  SetIceRaySize(1.0f);
}

void CMainCharacterStateAttack::SetIceRaySize(float i_fScale) {
  if (m_pxAttachedProjectile) m_pxAttachedProjectile->SetProjectileSphereSize(2.0f * i_fScale + 0.5f, 30.0f * i_fScale + 10.0f);
}

void CMainCharacterStateAttack::Input() {
  CMainCharacterState::Input();
  if (!m_boHasAttack) return;
  CPropMainCharacter* c = MainCharacter();
  const float t = System(m_stateSystem)->m_timeInCurrentState60ths;
  const bool press = (c->m_xControlData.m_uFlags & CONTROL_boAttack2Hit) != 0;
  if (m_eAttackType == EATTACKTYPE_QF_SPINATTACK) {
    // The lead character has to wait for chaining, falling and sprinting, but the jump test below
    // runs at any point of the spin. Because t was read before StartAttack resets the clock, the
    // fall and sprint tests still run in the frame of a chain.
    if (t > kSpinChainAfter60ths) {
      if (press) StartAttack();
      c->FallTest(0);
      c->SprintTest();
    }
    c->JumpTest();
  } else if (m_eAttackType == EATTACKTYPE_TOBBO_SPINATTACK && t > kTobbleSpinChainAfter60ths) {
    if (press) StartAttack();
    c->FallTest(0);
    c->JumpTest();
  }
}

void CMainCharacterStateAttack::Sweep(float i_fRamp) {
  CPropMainCharacter* c = MainCharacter();
  // Without a nextTransform there is no position to sweep at, so this frame hits nothing and blows
  // no wind.
  if (!c->nextTransform) return;
  const float* at = c->nextTransform->position;
  const float base[4] = {at[0], at[1] + kSpinLift, at[2], 1.0f};
  // A ramp of 0 still reaches 25 units; 0.5 gives 75 and 1 gives 125. The lead character's wind
  // reaches three times as far, 375 at full ramp.
  const float radius = kSpinRadiusMin + kSpinRadiusGrowth * i_fRamp;
  c->SweepCylinderHits(base, radius, kSpinHeight, kSpinPush, 1, EPSEHIT_TYPE_PLAYER_MELEE);
  if (m_eAttackType == EATTACKTYPE_QF_SPINATTACK && g_globalData.m_pxWindManager)
    g_globalData.m_pxWindManager->ReactToPosition(base, kSpinWindMagnitude, kSpinWindRadiusScale * radius);
}

void CMainCharacterStateAttack::Update() {
  CMainCharacterState::Update();
  CPropMainCharacter* c = MainCharacter();
  // Runs before the attack check, so the character's common movement goes on in this state even
  // without an attack.
  c->CommonMovement();
  if (!m_boHasAttack) return;
  const float t = System(m_stateSystem)->m_timeInCurrentState60ths;
  if (m_eAttackType == EATTACKTYPE_QF_SPINATTACK) {
    // The ramp is 0.5 at 1 sixtieth, 1 at 2, 0.5 again at 21 and 0 from 40 on. Without the lower
    // limit it would turn negative there and shrink the cylinder below its least radius.
    const float r = t < kSpinRampUp60ths ? t / kSpinRampUp60ths : fmaxf(1.0f - (t - kSpinRampUp60ths) / kSpinRampDown60ths, 0.0f);
    Sweep(r);
    if (t > kSpinEnd60ths)
      if (CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem)
        for (int id : {EPSEOVERLAY_ANIM_ID_ATTACK, EPSEOVERLAY_ANIM_ID_ATTACK2}) anims->StopOverlayAnim(id, 0.2f);
    if (t >= kSpinEnd60ths) m_stateSystem->ChangeToState(&c->m_xStates.xMove);
  } else if (m_eAttackType == EATTACKTYPE_TOBBO_SPINATTACK) {
    float r = 1.0f;
    if (t < kTobbleRampUp60ths) {
      r = t / kTobbleRampUp60ths;
    } else if (t <= kTobbleCostumeUntil60ths) {
      // The costume changes once the cylinder has reached full size. Repeating the call each frame
      // up to 26 costs little, since SetCostume returns at once when the frame is already on.
      SetCostume(nCostumeSequence[m_nTargetCostume]);
    } else {
      // Between 26 and 34 the formula exceeds 1 and is clamped, so the cylinder stays at full
      // size. At 38 it gives 0.5 and from 42 on 0.
      r = fminf(fmaxf(1.0f - (t - kTobbleRampDownFrom60ths) / kTobbleRampDown60ths, 0.0f), 1.0f);
    }
    Sweep(r);
    if (t >= kTobbleSpinEnd60ths) m_stateSystem->ChangeToState(&c->m_xStates.xMove);
  } else {
    // The ice ray has no duration to time, so the first Update asks for the move state; leaving
    // this one is what fires the shot.
    m_stateSystem->ChangeToState(&c->m_xStates.xMove);
  }
}

void CMainCharacterStateAttack::LoseFocus() {
  CMainCharacterState::LoseFocus();
  CPropMainCharacter* c = MainCharacter();
  // Spins cut short by a jump or a fall come through here as well, so the effect and both overlays
  // are ended here whether or not Update reached its end time.
  if (m_boHasAttack && m_eAttackType == EATTACKTYPE_QF_SPINATTACK) {
    if (CFWorldNode* fx = InfoNode(c, &CECMainCharacter::spinAttack)) {
      // StartSpin attaches only a node that has no attachment, so breaking it here lets the next
      // attack attach the effect afresh.
      fx->BreakAttachment();
      fx->EnableNode(0);
      fx->ShowNode(0);
      // The spin's closing burst: the first effect among its children.
      CFWorldNode* child = fx->children;
      // The siblings form a ring: the walk ends when next is the first child again, and a node
      // without children skips it.
      for (CFWorldNode* n = child; n; n = n->next == child ? nullptr : n->next)
        if (dynamic_cast<CFWorldNodeEffect*>(n)) {
          UtilSwitchOnEffectRecursive(n, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
          break;
        }
    }
    if (CPropCharacterAnimSystem* anims = c->m_pxCharacterAnimSystem)
      for (int id : {EPSEOVERLAY_ANIM_ID_ATTACK, EPSEOVERLAY_ANIM_ID_ATTACK2}) anims->StopOverlayAnim(id, 0.2f);
  }
  if (m_boHasAttack && m_eAttackType == EATTACKTYPE_TOBBO_SPINATTACK) {
    c->m_uCommonControlFlags &= ~COMMONCONTROL_boSluggish;
    if (CFWorldNode* fx = InfoNode(c, &CECMainCharacter::tobbleSpinFX)) {
      fx->BreakAttachment();
      fx->EnableNode(0);
      fx->ShowNode(0);
    }
  }
  // This does not depend on the attack type or on m_boHasAttack: however the state ends, a
  // projectile still held is launched and not left hanging on the helmet.
  if (m_pxAttachedProjectile) ReleaseShot();
}

void CMainCharacterStateAttack::ReleaseShot() {
  CPropMainCharacter* c = MainCharacter();
  CPropProjectile* shot = m_pxAttachedProjectile;
  float p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (shot->transform)
    for (int k = 0; k < 3; ++k) p[k] = shot->transform->position[k];
  _TBBody* body = OwnBody(shot);
  // Adding the collision geometry's centre makes the shot start from the middle of its body
  // instead of its origin. The body is optional, and without one the origin is used.
  if (body && body->collision)
    for (int k = 0; k < 3; ++k) p[k] += body->collision->centreOfGeometry[k];
  float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // The track direction for the side last steered to is the starting aim, and it remains the aim
  // when no target is found.
  c->GetSplineForwardDirection(q, c->m_nLastXControlDirection);
  // The shot is detached before it is placed, so that the attachment no longer decides its
  // position, and it rejoins the simulation only once it stands at its starting point.
  shot->BreakAttachment();
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  shot->TeleportToPoint(p, q, level ? level->currentRoom : nullptr);
  shot->ExcludeFromSimulation(0);
  // Aiming comes after the teleport and rewrites q in place for SetProjectileMotion. The result
  // can be ignored because q holds a usable direction either way.
  if (shot->nextTransform) CalculateNearestProjectileTarget2_5D(shot->nextTransform->position, q, 1);
  shot->SetProjectileMotion(p, q);
  // Emptying the pointer keeps a later LoseFocus from launching the same projectile twice. The
  // time stored next starts the wait that StartIceRay checks.
  m_pxAttachedProjectile = nullptr;
  c->m_fLastShotTime = CFSystem::timeRunningSeconds;
  if (CSFXManager* sounds = level ? level->m_pxSFXManager : nullptr)
    if (c->transform)
      sounds->PlaySound(g_globalData.m_xStringCRCs[ESTRINGCRC_SOUND_NIMBREL_ICERAY_FIRE], kSoundVolume, c->transform->position,
                        1, kSoundMinRange, kSoundMaxRange);
}

/// The kinds of prop the ice ray aims at.
static bool IceRayTarget(EPropBaseType kind) {
  return kind == EPROPBASE_PLATFORM_ENEMY || kind == EPROPBASE_RAMMING_ENEMY || kind == EPROPBASE_FLYING_ENEMY ||
         kind == EPROPBASE_REACTIVE_OBJECT || kind == EPROPBASE_INTERACTIVE_OBJECT || kind == EPROPBASE_INTERACTIVE_BUTTON;
}

int CMainCharacterStateAttack::CalculateNearestProjectileTarget2_5D(float* i_vPos, float* io_qDirection,
                                                                   int i_boFlatTrajectory) {
  bmVanillaQuatNorm(io_qDirection, io_qDirection);
  float fwd[4];
  bmVanillaQuatToForwardVector(fwd, io_qDirection);
  // The aim is compared along the ground, so the height is dropped and the rest brought back to
  // length 1. A vertical direction leaves length 0 and is not divided.
  fwd[1] = 0.0f, fwd[3] = 1.0f;
  const float fwdLength = sqrtf(fwd[0] * fwd[0] + fwd[2] * fwd[2]);
  if (fwdLength > 0.0f) fwd[0] /= fwdLength, fwd[2] /= fwdLength;
  CFWorldNode* best = nullptr;
  // Starting at the squared range lets one comparison below test both the range and the nearest so
  // far. A target exactly 1000 away is out.
  float bestD[4] = {0.0f, 0.0f, 0.0f, 1.0f}, bestSquared = kTargetRangeSquared;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  // With no level or no sector array the loop makes no pass, and the result is the flattened
  // incoming direction.
  for (int s = 0; level && level->sectors && s < level->noofSectors; ++s) {
    CFWorldSector* sector = level->sectors[s];
    if (!sector || !sector->sectorFlags.visible) continue;
    for (CFWorldNode* n = sector->firstNodeOfType[0]; n; n = n->nextOfType) {
      if (!n->nodeFlags.visible || !n->nodeFlags.enabled || !n->nextTransform) continue;
      CPropBase* prop = dynamic_cast<CPropBase*>(n);
      if (!prop || !IceRayTarget(prop->GetType())) continue;
      // d runs from the target back to the shot, which is why the angle test below looks for large
      // angles.
      float d[4] = {i_vPos[0] - n->nextTransform->position[0], i_vPos[1] - n->nextTransform->position[1],
                    i_vPos[2] - n->nextTransform->position[2], 1.0f};
      _TBBody* body = OwnBody(prop);
      // Measures to the height of the target's centre of mass instead of its origin.
      if (body && body->collision) d[1] -= body->collision->centreOfMass[1];
      const float squared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
      // A distance of 0 has no direction and would divide by zero in the next step.
      if (!(squared < bestSquared) || squared == 0.0f) continue;
      float cosine = (d[0] * fwd[0] + d[2] * fwd[2]) / sqrtf(squared);
      // Rounding can push the value slightly past 1 or -1, where acosf returns NaN.
      cosine = cosine > 1.0f ? 1.0f : cosine < -1.0f ? -1.0f : cosine;
      // A target straight ahead at the same height has d opposite to fwd: cosine -1, 180 degrees,
      // accepted. One 60 degrees off to the side gives 120 and is passed over.
      if (!(acosf(cosine) > kTargetAngle)) continue;
      best = n, bestSquared = squared;
      for (int k = 0; k < 4; ++k) bestD[k] = d[k];
    }
  }
  float along[4];
  if (best) {
    // Flattened only after the choice, so height differences still count in the distance and angle
    // tests.
    if (i_boFlatTrajectory) bestD[1] = 0.0f;
    // Forward along -d, from the shot towards the target.
    for (int k = 0; k < 3; ++k) along[k] = bestD[k];
  } else {
    // Follows the same reversed convention as d, so the result faces along fwd.
    for (int k = 0; k < 3; ++k) along[k] = -fwd[k];
  }
  along[3] = 1.0f;
  bmVanillaDirectionToQuat(io_qDirection, along, 0.0f);
  return best ? 1 : 0;
}

// A costume is a texture frame, set on the character and on the spin effect alike so that the two
// match. An animation speed of 0 holds the texture on that frame.
void CMainCharacterStateAttack::SetCostume(int i_nCostume) {
  CPropMainCharacter* c = MainCharacter();
  if (i_nCostume == c->m_nCurrCostume) return;
  if (c->actorResource) c->actorResource->textureFixedFrame = (short)i_nCostume, c->actorResource->textureAnimSpeed = 0.0f;
  if (CPropBase* fx = dynamic_cast<CPropBase*>(InfoNode(c, &CECMainCharacter::tobbleSpinFX)))
    if (fx->actorResource) fx->actorResource->textureFixedFrame = (short)i_nCostume, fx->actorResource->textureAnimSpeed = 0.0f;
  c->m_nCurrCostume = i_nCostume;
}
