// What the Drive state shows and plays while the car runs: driver and car animation from the car's
// flags, the exhaust flames and the high-speed effect, the drift that decides when the car skids, the
// wheel-spin smoke, the rear wheels' skid marks, the skid and scrape loops, and what a contact of the car
// body does (impact sound, rumble, collision sparks).
#include <math.h>

#include <algorithm>

#include "CMainCharacterStateDrive.h"
#include "CPropMainCharacter.h"
#include "Effects/CFxSkidMarks.h"
#include "Effects/Envelope.h"
#include "Effects/FxHotRodSmoke.h"
#include "Effects/Graphics.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/CStringCRC.h"
#include "Game/PowLookUpTables.h"
#include "bCollision/body.h"
#include "bCollision/simulationContact.h"
#include "bKernel/crc.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"
#include "frRuntime/TFAttachmentInfo.h"
#include "qexp_DefaultParticleSystem.h"

// Compared with the drift d, where 1 stands for 90 degrees between lagged and current heading.
// With a sliding modifier of 1, 0.27 is about 24 degrees. It is also the zero point of the skid
// strength.
float DRIVING_STATE_SKID_THRESHOLD = 0.27f;
float DRIVING_STATE_SKID_SPEED_THRESHOLD = 15.0f;
// Share of the gap to the current heading that the lagged heading closes in one sixtieth of a
// second. A smaller value makes the lag longer, so the same turn counts as more drift.
float DRIVING_STATE_CAR_LERP = 0.024f;
// Squared speeds, compared with the squared relative velocity to save a root: about 1732 and 4243
// units. Change them as squares.
float MAINCHARSTATEDRIVE_MINRELATIVEVELOCITY_FOR_RUMBLE_SQR = 3000000.0f;
float MAINCHARSTATEDRIVE_MAXRELATIVEVELOCITY_FOR_RUMBLE_SQR = 18000000.0f;
// Volume lost per second, with 1 as full volume. As the floor below is also 1, the loop holds full
// volume while skidding, then fades out in 0.2 seconds.
float DRIVING_SKID_SOUND_FADE_OFF_SKIDDING = 0.1f;
float DRIVING_SKID_SOUND_FADE_OFF_NOT_SKIDDING = 5.0f;
float DRIVING_SKID_SOUND_MIN_VOL = 1.0f;
// While sparks fly the scrape sinks from 1 to its floor of 0.5 in five seconds. Afterwards the
// remaining 0.5 is gone in a tenth of a second.
float DRIVING_SPARKS_SOUND_FADE_OFF_SPARKING = 0.1f;
float DRIVING_SPARKS_SOUND_FADE_OFF_NOT_SPARKING = 5.0f;
float DRIVING_SPARKS_SOUND_MIN_VOL = 0.5f;
// One 1500th: an impact at 1500 units along the normal reaches full volume, and one at 150 or less
// stays silent because of the minimum below.
float DRIVING_IMPACT_SOUND_VOL_MUL = 0.000666667f;
float DRIVING_IMPACT_SOUND_MIN_T = 0.1f;
float DRIVING_IMPACT_SOUND_DELAY = 0.25f;
float CAR_COLLISION_SPARKS_RELEASE_DELAY = 0.01f;
// Counted in sixtieths of a second, unlike the impact sound's delay, which is compared with
// nothing but zero here.
float CAR_COLLISION_SPARKS_TIMER = 4.0f;
// Added after the impact point has been turned into the space of the effect's parent, so these are
// offsets along the parent's axes, not the world's.
TBVector CAR_COLLISION_SPARKS_OFFSET = {0.0f, -70.0f, -70.0f, 1.0f};
TBVector CAR_COLLISION_SPARKS_OFFSET_RAND = {0.0f, 20.0f, 50.0f, 1.0f};
float CAR_HIGH_SPED_EFFECT_MIN_T = 0.6f;
float CAR_HIGH_SPED_EFFECT_MAX_T = 0.9f;
float BRAKE_SKID_VEL_TO_ALPHA = 50.0f;
float STRENGTH_MIN = 0.5f;
float MIN_DP = 0.1f;
float SPEED_MIN = 0.5f;
float SPEED_MAX = 1.5f;
float SKID_MIN_ALPHA = 0.0f;
float SKID_MAX_ALPHA = 64.0f;
// Sixtieths of a second between new skid mark points.
float FP_PLAYER_CAR_SKID_MARK_INTERVAL = 4.0f;
float SKID_MARK_Y_OFFSET = 5.0f;
float DRIVING_SKID_SPEED_POS_OFFSET = 1.0f;

static const float kPi = 3.14159265358979f;
// A contact normal more upright than this is the ground: no impact.
static const float kGroundNormalY = 0.85f;
static const float kImpactMinRange = 1000.0f, kImpactMaxRange = 3000.0f;
static const float kMinImpactRumble = 0.2f, kImpactRumbleDuration = 0.1f;
// A forced skid is at full strength for its last fifth of a second.
static const float kForceSkidStrengthRate = 5.0f;

static CSFXManager* LevelSounds() {
  return g_globalData.m_pxCurrentLevel ? g_globalData.m_pxCurrentLevel->m_pxSFXManager : nullptr;
}

/// A loop following the character (the skid and scrape sounds).
static CFSoundResource* PlayLoop(CPropMainCharacter* c, const char* i_szName) {
  CSFXManager* sounds = LevelSounds();
  if (!sounds) return nullptr;
  return sounds->PlayAdvancedSound(bkStringCRC(i_szName, 0), 255, 1, c->transform, nullptr, 1, 0, 0, 0xFFFFFFFFu, 0.0f);
}

static void SwitchOn(CFWorldNode* effect) {
  UtilSwitchOnEffectRecursive(effect, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
}

static float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

/// x and z of v as a horizontal unit vector (zero stays zero); its length before.
static float FlattenNormalise(float* v) {
  v[1] = 0.0f;
  const float length = sqrtf(v[0] * v[0] + v[2] * v[2]);
  if (length > 0.0f) v[0] /= length, v[2] /= length;
  return length;
}

// --- Animation -------------------------------------------------------------------------------------------

void CMainCharacterStateDrive::FixupAnimList() {
  // The order must match EDrivingAnimations, since PlayOnStateChange uses the enum value as the
  // index into the array filled from this table.
  static const EGlobalStringCRC kNames[EDRIVING_ANIMATION_NOOF] = {
      ESTRINGCRC_ANIM_STARTLINE_IDLE, ESTRINGCRC_ANIM_DRIVE,      ESTRINGCRC_ANIM_TURNLEFT, ESTRINGCRC_ANIM_TURNRIGHT,
      ESTRINGCRC_ANIM_BRAKE,          ESTRINGCRC_ANIM_ACCELERATE, ESTRINGCRC_ANIM_JUMP,     ESTRINGCRC_ANIM_LAND};
  for (int i = 0; i < EDRIVING_ANIMATION_NOOF; ++i) m_nDrivingAnimCRCs[i] = g_globalData.m_xStringCRCs[kNames[i]];
}

void CMainCharacterStateDrive::HandleAnimations() {
  // A zero first entry means the table has not been filled yet, so the names are looked up on
  // first use.
  if (m_nDrivingAnimCRCs[0] == 0) FixupAnimList();
  const DrivingStateBitfield& f = m_xDrivingStateBitfield;
  EDrivingAnimations anim = EDRIVING_ANIMATION_DRIVE;
  // The first flag that holds wins, so the order is the priority: a car that brakes while turning
  // shows the brake animation, and an airborne one shows the jump whatever else is set.
  if (f.bStartline)
    anim = EDRIVING_ANIMATION_STARTLINE_IDLE;
  else if (f.bAirborne)
    anim = EDRIVING_ANIMATION_JUMP;
  else if (f.bAccelerating)
    anim = EDRIVING_ANIMATION_ACCELERATE;
  else if (f.bBraking)
    anim = EDRIVING_ANIMATION_BRAKE;
  else if (f.bTurningRight)
    anim = EDRIVING_ANIMATION_STEER_RIGHT;
  else if (f.bTurningLeft)
    anim = EDRIVING_ANIMATION_STEER_LEFT;
  PlayOnStateChange(anim);
}

void CMainCharacterStateDrive::PlayOnStateChange(EDrivingAnimations i_eAnim) {
  // Asking for the running animation again does nothing, so HandleAnimations can call this
  // repeatedly without restarting it. The range test keeps the index inside the CRC table.
  if (i_eAnim == m_eCurrentAnimation || i_eAnim < 0 || i_eAnim >= EDRIVING_ANIMATION_NOOF) return;
  m_eCurrentAnimation = i_eAnim;
  MainCharacter()->DrivingPlayAnim(m_nDrivingAnimCRCs[i_eAnim], EFANIMLOOPSTYLE_SEGMENT);
}

// --- Effects ---------------------------------------------------------------------------------------------

/// The hot-rod smoke's look for a skid strength.
static void SetSmoke(CFWorldNode* node, float strength) {
  // A node of another kind, or none, gives null and is left alone. Strength 0.5 gives a speed
  // factor of 1, strength 1 gives 1.5.
  CFxHotRodSmoke* smoke = dynamic_cast<CFxHotRodSmoke*>(node);
  if (!smoke) return;
  smoke->m_fAlphaFactor = strength;
  smoke->m_fSpeedFactor = SPEED_MIN + (SPEED_MAX - SPEED_MIN) * strength;
}

// Works in a fixed order: the drift d decides whether the car skids, d and side give each rear
// wheel its strength, and the strengths feed the smoke and then the skid marks. The sparks come
// last and act on what PlaceSparks left behind during contacts.
void CMainCharacterStateDrive::UpdateEffects() {
  CPropMainCharacter* c = MainCharacter();
  const CECMainCharacter* info = c->MainCharacterInfo();
  CSFXManager* sounds = LevelSounds();
  float s[2] = {0.5f, 0.5f};
  float d = 0.5f;
  // The flag makes this happen once, on the first update after the start countdown has run out.
  if (!m_boPermFlamesOn && m_fStartCountdown <= 0.0f) {
    m_boPermFlamesOn = 1;
    if (info) SwitchOn(info->permamentFlameEffect.Node());
  }
  if (m_pxHighSpeedEffect) {
    // The intensity rises linearly between the two limits and is pinned to 0 and 1 outside them:
    // at 0.75 of the normal top speed it is (0.75 - 0.6) / 0.3 = 0.5.
    const float t = m_fActualVelocity / m_xDrivingProfile.m_fNormalMaxVelocity;
    float intensity = (t - CAR_HIGH_SPED_EFFECT_MIN_T) / (CAR_HIGH_SPED_EFFECT_MAX_T - CAR_HIGH_SPED_EFFECT_MIN_T);
    if (t <= CAR_HIGH_SPED_EFFECT_MIN_T) intensity = 0.0f;
    if (t >= CAR_HIGH_SPED_EFFECT_MAX_T) intensity = 1.0f;
    m_pxHighSpeedEffect->UserFunction4(&intensity);
  }
  const float* velocity = c->movingTransform ? c->movingTransform->velocityPer60th : m_vMoveVector;
  float forward = 0.0f, speed = 0.0f, side = 0.0f;
  if (m_boAllWheelsOnGround) {
    TBVector dir;
    bmVanillaQuatToDirection(dir, m_qFaceOrientation, nullptr);
    TBVector vel = {velocity[0], 0.0f, velocity[2], 1.0f};
    forward = Dot3(dir, vel);
    speed = sqrtf(Dot3(vel, vel));
    // Raising the remainder to the frame's length makes the lag independent of the frame rate: one
    // sixtieth closes 2.4% of the gap, a frame of two sixtieths about 4.7%, the same as two single
    // steps.
    const float f = 1.0f - HomerPow(1.0f - DRIVING_STATE_CAR_LERP, CFSystem::deltaT60ths);
    // The lagged vector trails the facing direction scaled by the car's speed. In a turn it still
    // points the old way, and that gap is what counts as drift. It stands still while any wheel is
    // off the ground.
    for (int i : {0, 2}) m_vLerpedVector[i] += (dir[i] * m_fActualVelocity - m_vLerpedVector[i]) * f;
    TBVector a = {m_vLerpedVector[0], 0.0f, m_vLerpedVector[2], 1.0f};
    TBVector b = {dir[0] * m_fActualVelocity, 0.0f, dir[2] * m_fActualVelocity, 1.0f};
    FlattenNormalise(a);
    FlattenNormalise(b);
    const float aLength = sqrtf(Dot3(a, a));
    // The length is zero when the lagged vector had no horizontal part. Side then stays 0, which
    // avoids a division by zero and treats both wheels alike.
    if (aLength > 0.0f && c->transform) {
      TBVector right;
      bmVanillaQuatToRightVector(right, c->transform->orientation);
      side = Dot3(a, right) / aLength;
    }
    // Rounding can push the dot product of two unit vectors just past 1, where acosf has no
    // result.
    const float cosine = std::max(-1.0f, std::min(1.0f, Dot3(a, b)));
    // Scaled so that a right angle is 1: 45 degrees gives 0.5. The next line folds angles beyond
    // that back, so 135 degrees gives 1.5 and then 0.5, and a heading exactly reversed counts as
    // no drift.
    d = acosf(cosine) / (kPi * 0.5f);
    if (d > 1.0f) d = 2.0f - d;
    d *= m_pxSlidingVelModifier->GetValue(speed);
  }
  const bool brakingForward = m_xDrivingStateBitfield.bBraking && forward > 0.0f;
  // A skid needs all wheels down and enough speed, plus one cause: drift, a forced skid or braking
  // while rolling forwards. As soon as this fails, the other branch ends the skid.
  if (m_boAllWheelsOnGround && speed > DRIVING_STATE_SKID_SPEED_THRESHOLD &&
      (d > DRIVING_STATE_SKID_THRESHOLD || m_fForceSkidTimer > 0.0f || brakingForward)) {
    if (!m_boSkidding) ToggleSkidding(1);
    // Braking in a straight line has little drift, so the speed supplies it: at speed 25 d becomes
    // at least 0.27 + 0.73 * 0.5 = 0.635, and from 50 upwards at least 1.
    if (brakingForward)
      d = std::max(d, DRIVING_STATE_SKID_THRESHOLD +
                          (1.0f - DRIVING_STATE_SKID_THRESHOLD) * std::min(speed / BRAKE_SKID_VEL_TO_ALPHA, 1.0f));
  } else if (m_boSkidding) {
    ToggleSkidding(0);
  }
  if (m_boSkidding) {
    // Maps d from the threshold up to 1 onto 0 to 1, so d = 0.635 gives k = 0.5 and strength 0.75.
    // A forced skid may arrive with d below the threshold; k is then negative and the strength
    // drops under STRENGTH_MIN.
    const float k = (d - DRIVING_STATE_SKID_THRESHOLD) / (1.0f - DRIVING_STATE_SKID_THRESHOLD);
    const float strength = STRENGTH_MIN + (1.0f - STRENGTH_MIN) * k;
    s[0] = s[1] = strength;
    // Here s[0] is the stronger wheel and s[1] the weaker, not yet left and right. With side 0.4
    // and strength 0.8 the weaker one gets 0.6 * 0.8 = 0.48.
    if (fabsf(side) > MIN_DP) s[1] = (1.0f - fabsf(side)) * strength;
    if (m_boWheelSpinEffectsAreHotRodSmoke) {
      // These two calls choose by the sign of side themselves, so they must run before the swap
      // below puts s into left and right order.
      SetSmoke(c->m_pxLeftWheelSpinEffect, side < 0.0f ? s[0] : s[1]);
      SetSmoke(c->m_pxRightWheelSpinEffect, side < 0.0f ? s[1] : s[0]);
    }
    // s[0] is always the left rear wheel's.
    if (side >= 0.0f) std::swap(s[0], s[1]);
    m_fSkidVolumeT = std::max(m_fSkidVolumeT - CFSystem::deltaTSeconds * DRIVING_SKID_SOUND_FADE_OFF_SKIDDING,
                              DRIVING_SKID_SOUND_MIN_VOL);
  } else {
    // This keeps falling below zero when no loop is playing. That does no harm to the next skid,
    // as ToggleSkidding sets it back to 1.
    m_fSkidVolumeT -= CFSystem::deltaTSeconds * DRIVING_SKID_SOUND_FADE_OFF_NOT_SKIDDING;
  }
  if (m_pxSkidSound) {
    // Clearing the pointer after the stop lets ToggleSkidding start a new loop. A skid that begins
    // during the fade finds the pointer still set and reuses the running loop at full volume.
    if (m_fSkidVolumeT <= 0.0f) {
      if (sounds) sounds->StopSound(m_pxSkidSound);
      m_pxSkidSound = nullptr;
      m_fSkidVolumeT = 0.0f;
    } else if (sounds) {
      sounds->SetSoundVolume(m_pxSkidSound, (int)(m_fSkidVolumeT * 255.0f));
    }
  }
  // Driving through something leaves tracks; a forced skid leaves marks as strong as it is.
  if (c->m_fTrailDuration != 0.0f) s[0] = s[1] = std::max(d, std::min(c->m_fTrailDuration, 1.0f));
  // Comes after the trail, so a forced skid overrides it. With 0.1 seconds left the strength is at
  // least 0.5. The timer must be read before UpdateSkidMarks, which counts it down.
  if (m_fForceSkidTimer > 0.0f) s[0] = s[1] = std::max(d, std::min(m_fForceSkidTimer * kForceSkidStrengthRate, 1.0f));
  UpdateSkidMarks(s);
  if (m_pxCollisionSparksEffect) {
    // PlaceSparks only raises this flag; the effect is switched on here, once for each update with
    // contacts. The timer does not run in that update, so steady scraping keeps the sparks on.
    if (m_boSparksOn) {
      UtilSwitchOnEffectRecursive(m_pxCollisionSparksEffect, nullptr, m_qSparksOrient, 0, 0, nullptr, 0, nullptr, 0, 0, 0);
      m_boSparksOn = 0;
      if (!m_pxSparksSound) {
        m_pxSparksSound = PlayLoop(c, DRIVING_SOUND_SCRAPE);
        m_fSparksVolumeT = 1.0f;
      }
    } else if (m_fSparksTimer > 0.0f) {
      m_fSparksTimer -= CFSystem::deltaT60ths;
      // Reached only in the update where the timer crosses zero, so the effect is switched off
      // once.
      if (m_fSparksTimer <= 0.0f) UtilSwitchOffEffectRecursive(m_pxCollisionSparksEffect, 0, 0, 0);
    }
  }
  if (m_pxSparksSound) {
    if (m_fSparksTimer > 0.0f)
      m_fSparksVolumeT = std::max(m_fSparksVolumeT - CFSystem::deltaTSeconds * DRIVING_SPARKS_SOUND_FADE_OFF_SPARKING,
                                  DRIVING_SPARKS_SOUND_MIN_VOL);
    else
      m_fSparksVolumeT -= CFSystem::deltaTSeconds * DRIVING_SPARKS_SOUND_FADE_OFF_NOT_SPARKING;
    if (m_fSparksVolumeT <= 0.0f) {
      if (sounds) sounds->StopSound(m_pxSparksSound);
      m_pxSparksSound = nullptr;
      m_fSparksVolumeT = 0.0f;
    } else if (sounds) {
      sounds->SetSoundVolume(m_pxSparksSound, (int)(m_fSparksVolumeT * 255.0f));
    }
  }
}

// Acts only on a change of state, so the effects are not switched on again in the middle of a
// skid.
void CMainCharacterStateDrive::ToggleSkidding(int i_boEnabled) {
  CPropMainCharacter* c = MainCharacter();
  if (i_boEnabled && !m_boSkidding) {
    m_boSkidding = 1;
    SwitchOn(c->m_pxRightWheelSpinEffect);
    SwitchOn(c->m_pxLeftWheelSpinEffect);
    if (!m_pxSkidSound) m_pxSkidSound = PlayLoop(c, DRIVING_SOUND_SKID);
    m_fSkidVolumeT = 1.0f;
  } else if (!i_boEnabled && m_boSkidding) {
    // The loop is left to fade out in UpdateEffects.
    m_boSkidding = 0;
    UtilSwitchOffEffectRecursive(c->m_pxRightWheelSpinEffect, 0, 0, 0);
    UtilSwitchOffEffectRecursive(c->m_pxLeftWheelSpinEffect, 0, 0, 0);
  }
}

void CMainCharacterStateDrive::UpdateSkidMarks(float* i_afStrengths) {
  CPropMainCharacter* c = MainCharacter();
  // Counted down here even when no mark is laid, for instance in the air.
  if (m_fForceSkidTimer > 0.0f) m_fForceSkidTimer -= CFSystem::deltaTSeconds;
  CFWorldNode* nodes[2] = {c->m_pxLeftWheelSkidMark, c->m_pxRightWheelSkidMark};
  const float* velocity = c->movingTransform ? c->movingTransform->velocityPer60th : m_vMoveVector;
  const bool marking = m_boSkidding || c->m_fTrailDuration != 0.0f;
  for (int i = 0; i < 2; ++i) {
    CCarRearWheelExtraData& data = m_axRearWheelData[i];
    // Entries 1 and 2 of the wheel array pair with the left and right skid mark nodes, in the same
    // order as the strengths.
    CDrivingStateWheel& wheel = m_xWheels[i + 1];
    data.m_fSkidTimer -= CFSystem::deltaT60ths;
    CFxSkidMarks* marks = dynamic_cast<CFxSkidMarks*>(nodes[i]);
    if (!m_boAllWheelsOnGround || !marking || !marks) {
      // Forgetting the previous mark makes the next AddPoint begin afresh; otherwise marks on both
      // sides of a gap would count as continuous.
      data.m_boSkiddingPrev = 0;
      continue;
    }
    const float s = i_afStrengths[i];
    // Strength 0.5 gives alpha 32. The cast cuts off the fraction, so a strength below 1/64 gives
    // 0 and is handled as a break in the mark.
    const unsigned char alpha = (unsigned char)(SKID_MIN_ALPHA * (1.0f - s) + SKID_MAX_ALPHA * s);
    if (alpha == 0) {
      data.m_boSkiddingPrev = 0;
      continue;
    }
    // AddPoint is called on every marking update, but newPoint is set only when the interval has
    // run out.
    const int newPoint = data.m_fSkidTimer <= 0.0f;
    if (newPoint) data.m_fSkidTimer = FP_PLAYER_CAR_SKID_MARK_INTERVAL;
    // The point goes where the wheel will be, so the mark keeps up with the car.
    TBVector p;
    for (int k = 0; k < 3; ++k)
      p[k] = wheel.m_vGroundPos[k] + velocity[k] * CFSystem::deltaT60ths * DRIVING_SKID_SPEED_POS_OFFSET;
    p[3] = 1.0f;
    marks->AddPoint(p, SKID_MARK_Y_OFFSET, alpha, wheel.m_vGroundNormal, !data.m_boSkiddingPrev, newPoint);
    data.m_boSkiddingPrev = 1;
  }
}

// --- Contacts --------------------------------------------------------------------------------------------

static CPropBase* OwnerOf(_TBBody* body) {
  // A body without a node, or whose node is not a CPropBase, has no owner.
  if (!body || !body->feSimulationObjectNode) return nullptr;
  return dynamic_cast<CPropBase*>(static_cast<CFWorldNode*>(body->feSimulationObjectNode));
}

// Needs a sparks effect and a strength above zero, because it divides by the strength.
// DrivingContactCallback ensures both: it tests the effect, and k is positive past the minimum
// speed.
void CMainCharacterStateDrive::PlaceSparks(const float* i_vImpact, const float* i_vNormal, float i_fStrength) {
  CPropMainCharacter* c = MainCharacter();
  CFWorldNodeEffect* sparks = m_pxCollisionSparksEffect;
  TFAttachmentInfo* attach = sparks->attachmentInfo;
  CFWorldNode* parent = attach ? attach->attachParent : nullptr;
  if (attach && attach->attachOffset && parent && parent->transform) {
    const float* velocity = c->movingTransform ? c->movingTransform->velocityPer60th : m_vMoveVector;
    TBVector p = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int k = 0; k < 3; ++k) p[k] = i_vImpact[k] + velocity[k] * CFSystem::deltaT60ths;
    TBMatrix inverse;
    // The attachment offset is relative to the parent, so the world position has to go through the
    // parent's inverse matrix.
    parent->transform->GetInverseMatrix(inverse);
    float* offset = attach->attachOffset->position;
    bmVanillaMatMultiplyVector2(offset, inverse, p);
    for (int k = 0; k < 3; ++k) offset[k] += CAR_COLLISION_SPARKS_OFFSET[k];
    const CECMainCharacter* info = c->MainCharacterInfo();
    const float xOffset = info ? info->collisionSparkEffectXOffset : 0.0f;
    // Pulls the sparks towards the car's middle line: with an x offset of 10, 80 becomes 70 and
    // -80 becomes -70.
    offset[0] += offset[0] > 0.0f ? -xOffset : xOffset;
    for (int k = 0; k < 3; ++k) offset[k] += bmVanillaRandfSigned() * CAR_COLLISION_SPARKS_OFFSET_RAND[k];
    offset[3] = 1.0f;
    // The position was written directly, so the transform has to be marked as changed.
    attach->attachOffset->SetFlags(FTRANSFORMFLAG_DIRTYTRANSFORM, FTRANSFORMFLAG_DIRTYTRANSFORM);
    // The sparks fly along the wall: the normal turned a quarter about +Y, away from the car's front.
    TBVector along = {i_vNormal[2], 0.0f, -i_vNormal[0], 1.0f};
    // A normal of (1, 0, 0) gives (0, 0, -1). If the car's front also points to -z, the direction
    // is flipped to (0, 0, 1), so the sparks trail behind.
    FlattenNormalise(along);
    TBVector front;
    bmVanillaQuatToForwardVector(front, parent->transform->orientation);
    if (Dot3(along, front) > 0.0f)
      for (int k = 0; k < 3; ++k) along[k] = -along[k];
    bmVanillaDirectionToQuat(m_qSparksOrient, along, 0.0f);
    m_boSparksOn = 1;
  }
  // Each further contact sets the full time again, so the sparks outlast the last contact by this
  // much.
  m_fSparksTimer = CAR_COLLISION_SPARKS_TIMER;
  const CFEntityClass* ec = sparks->entityClass;
  CECDefaultParticleSystem* settings =
      ec && (ec->classEnum == EFENTITYCLASSID_DEFAULTPARTICLESYSTEM || ec->HasParentClass(EFENTITYCLASSID_DEFAULTPARTICLESYSTEM))
          ? dynamic_cast<CECDefaultParticleSystem*>(sparks->entityClass)
          : nullptr;
  if (!settings) return;
  // Harder impacts emit faster.
  settings->releaseTime = CAR_COLLISION_SPARKS_RELEASE_DELAY / i_fStrength;
  // Takes the smaller value, so a harder hit shortens a wait already running and a softer one
  // never lengthens it.
  if (CFWorldNodeParticleSystem* system = dynamic_cast<CFWorldNodeParticleSystem*>(sparks))
    system->releaseDelay = std::min(system->releaseDelay, settings->releaseTime);
}

// Runs for a contact between two bodies, either of which may be the car. Sound, rumble and sparks
// are judged for each contact, and the return value is 1 in every case.
int CMainCharacterStateDrive::DrivingContactCallback(_TBSimulation*, _TBBody* i_pxBody, _TBBody* i_pxBody2,
                                                     _TBSimulationContact* i_pCollisionInfo, int i_collisions) {
  CPropBase* first = OwnerOf(i_pxBody);
  CPropBase* car = first && first->GetType() == EPROPBASE_MAIN_CHARACTER ? first : OwnerOf(i_pxBody2);
  CPropMainCharacter* c = car ? dynamic_cast<CPropMainCharacter*>(car) : nullptr;
  if (!c) return 1;
  CMainCharacterStateDrive& drive = c->m_xStates.xDrive;
  const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // A missing body counts as standing still, so the relative velocity is then the other body's
  // own.
  const float* v1 = i_pxBody ? i_pxBody->velocity : zero;
  const float* v2 = i_pxBody2 ? i_pxBody2->velocity : zero;
  const float rel[3] = {v1[0] - v2[0], v1[1] - v2[1], v1[2] - v2[2]};
  const float s2 = Dot3(rel, rel);
  // The ring is handed over by its last contact: walk it backwards to the first.
  _TBSimulationContact* contact = i_pCollisionInfo;
  for (int n = 0; contact && n < i_collisions; ++n, contact = contact->prev) {
    const float* normal = contact->collision.normal;
    if (normal[1] > kGroundNormalY) continue;
    const float hit = fabsf(Dot3(rel, normal));
    if (drive.m_fImpactSoundDelay <= 0.0f) {
      // Set before the loudness test, so even a contact too soft to hear holds back the next
      // sound. A hit of 750 gives t = 0.5 and volume 127.
      drive.m_fImpactSoundDelay = DRIVING_IMPACT_SOUND_DELAY;
      const float t = hit * DRIVING_IMPACT_SOUND_VOL_MUL;
      CSFXManager* sounds = LevelSounds();
      if (t > DRIVING_IMPACT_SOUND_MIN_T && sounds && c->transform)
        sounds->PlaySound(bkStringCRC(DRIVING_SOUND_IMPACT, 0), (unsigned char)(std::min(t, 1.0f) * 255.0f),
                          c->transform->position, 0, kImpactMinRange, kImpactMaxRange);
    }
    // How head-on the impact is.
    const float headOn = s2 == 0.0f ? hit : hit / sqrtf(s2);
    const float minSqr = MAINCHARSTATEDRIVE_MINRELATIVEVELOCITY_FOR_RUMBLE_SQR;
    const float maxSqr = MAINCHARSTATEDRIVE_MAXRELATIVEVELOCITY_FOR_RUMBLE_SQR;
    // Placed after the sound, so a slower contact can still be heard but gives neither rumble nor
    // sparks.
    if (s2 <= minSqr) continue;
    const float k = s2 > maxSqr ? 1.0f : (s2 - minSqr) / (maxSqr - minSqr);
    c->AddRumble(std::max(k * headOn, kMinImpactRumble), kImpactRumbleDuration, 0.0f, 0.0f, 0.0f, EBRUMBLESTYLE_SMOOTH);
    // With several contacts in one call, the last one that gets here decides the sparks' place and
    // direction.
    if (drive.m_pxCollisionSparksEffect) drive.PlaceSparks(contact->collision.impact, normal, k);
  }
  return 1;
}
