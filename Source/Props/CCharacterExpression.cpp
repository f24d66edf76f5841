/*
 * Animates a character's face by blending eye and mouth morph shapes and by moving the mouth with
 * the volume of speech. The Init calls set flags that choose between morph shapes and a mouth
 * bone. SetMouthShape just requests a blend; Update advances it each frame and hands the actor one
 * list of weights. For a spoken line, StartLipSync comes first, ExpressLipSync then takes the
 * volume, and StopLipSync restores the resting mouth.
 */
#include "CCharacterExpression.h"

#include <math.h>

#include "bActor/actorInstance.h"
#include "bActor/actorMorph.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFSystem.h"

namespace {

/// The most (morph target, weight) pairs one update hands over.
const int kMaxMorphEntries = 4;
/// How far the mouth's weight must be from its aim for a resting mouth to be written again.
const float kMouthSettledDistance = 0.01f;
/// The mouth opens quickly and closes slowly.
const float kMouthOpening = 0.4f, kMouthClosing = 0.15f;
/// A volume of a quarter opens the blended mouth fully.
const float kLipSyncVolumeScale = 4.0f;
/// The blend of a lip-sync shape when there is only one to choose (sixtieths).
const float kSingleLipSyncBlend = 5.0f;
/// The blend back to the default mouth at the end of a line (sixtieths).
const float kStopLipSyncBlend = 5.0f;
const float kHalfPi = 1.5707964f;

// The pairs for one update. Four are enough: eyes and mouth add at most two each.
struct TMorphList {
  int n = 0;
  unsigned char targets[kMaxMorphEntries] = {};
  float weights[kMaxMorphEntries] = {};
  void Add(int morphIndex, float weight) {
    if (n >= kMaxMorphEntries) return;
    // Targets are stored as bytes, so the indices given at set-up must lie between 0 and 255.
    targets[n] = (unsigned char)(morphIndex & 0xFF);
    weights[n] = weight;
    ++n;
  }
};

// A shape outside the table, such as the NOOF marker, falls back to entry 0 and keeps the read in
// bounds.
int ValidIndex(int shape, int count) { return shape >= 0 && shape < count ? shape : 0; }

}  // namespace

CCharacterExpression::CCharacterExpression(CFActorResource* i_pxActorResource) : m_pxActorResource(i_pxActorResource) {
  m_uFlags.nAllFlags = 0;
  m_xMouthBlendModifier.Init(1.0f, 1.0f, kMouthOpening, 1.0f);
}

void CCharacterExpression::InitLook(int, float, float) {}

void CCharacterExpression::InitEyes(const int* i_anIndicies) {
  m_uFlags.boEyeBlendShapes = 1;
  for (int i = 0; i < 3; ++i) m_anEyeShapeIndicies[i] = i_anIndicies[i];
}

// The caller's array must hold 12 entries. A 0 among the lip-sync entries ends the row that
// ExpressLipSync chooses from.
void CCharacterExpression::InitBlendMouth(const int* i_anIndicies) {
  m_uFlags.boMouthBlendShapes = 1;
  for (int i = 0; i < 12; ++i) m_anMouthShapeIndicies[i] = i_anIndicies[i];
}

// The flag is set even when no bone was obtained, so users of the bone must test the pointer as
// well.
void CCharacterExpression::InitFlappyMouth(unsigned int i_un32MouthBoneCRC) {
  if (m_pxActorResource) m_pxMouthBone = m_pxActorResource->GetNewNodeInstancePtr(i_un32MouthBoneCRC);
  m_uFlags.boMouthBone = 1;
}

// DEFAULT is resolved when it is used, so a pending request for it follows the default held at
// that moment.
EEyeShape CCharacterExpression::ConvertEyeShapeEnum(EEyeShape i_eShape) const {
  return i_eShape == EEYESHAPE_DEFAULT ? m_eDefaultEyeShape : i_eShape;
}

EMouthShape CCharacterExpression::ConvertMouthShapeEnum(EMouthShape i_eShape) const {
  return i_eShape == EMOUTHSHAPE_DEFAULT ? m_eDefaultMouthShape : i_eShape;
}

// Requests a blend that lasts i_fBlendTime sixtieths of a second, which must be above 0 because
// Update divides by it. Asking for the shape already current changes nothing, and a blend under
// way simply goes on.
void CCharacterExpression::SetMouthShape(EMouthShape i_eMouthShape, float i_fBlendTime) {
  if (ConvertMouthShapeEnum(i_eMouthShape) == m_eCurrentMouthShapeIndex) return;
  m_fMouthBlendDelta = i_fBlendTime;
  m_eNextMouthShape = i_eMouthShape;
  m_fMouthBlendTime = 0.0f;
}

void CCharacterExpression::Update() {
  CFActorResource* actor = m_pxActorResource;
  if (!actor || !actor->actorInstance || !actor->actorFlags.hasMorphTargets) return;
  if (!m_uFlags.boEyeBlendShapes && !m_uFlags.boMouthBlendShapes) return;
  // Both answers are taken before either time advances, so a blend that finishes in this update
  // still counts as running for the other half of the face.
  const bool eyesBlending = m_uFlags.boEyeBlendShapes && m_fEyeBlendTime < 1.0f;
  const bool mouthBlending = m_uFlags.boMouthBlendShapes && m_fMouthBlendTime < 1.0f;
  TMorphList list;
  auto eye = [&](int shape) { return m_anEyeShapeIndicies[ValidIndex(shape, 3)]; };
  auto mouth = [&](int shape) { return m_anMouthShapeIndicies[ValidIndex(shape, 12)]; };
  if (m_uFlags.boEyeBlendShapes) {
    if (eyesBlending) {
      m_fEyeBlendTime += CFSystem::deltaT60ths / m_fEyeBlendDelta;
      if (m_fEyeBlendTime >= 1.0f) {
        m_eCurrentEyeShapeIndex = ConvertEyeShapeEnum(m_eNextEyeShape);
        m_eNextEyeShape = EEYESHAPE_NOOF;
        list.Add(eye(m_eCurrentEyeShapeIndex), 1.0f);
      } else {
        list.Add(eye(m_eCurrentEyeShapeIndex), 1.0f - m_fEyeBlendTime);
        list.Add(eye(ConvertEyeShapeEnum(m_eNextEyeShape)), m_fEyeBlendTime);
      }
    } else {
      // The mouth's list rewrites every target, so the eyes must stay in it.
      if (mouthBlending) list.Add(eye(m_eCurrentEyeShapeIndex), 1.0f);
      // A shape left pending with no blend running starts its blend here; its first step comes in
      // the next update.
      if (m_eNextEyeShape != EEYESHAPE_NOOF) m_fEyeBlendTime = 0.0f;
    }
  }
  if (m_uFlags.boMouthBlendShapes) {
    m_xMouthBlendModifier.Update(CFSystem::deltaT60ths);
    const float m = m_xMouthBlendModifier.m_value;
    if (mouthBlending) {
      // With a blend of 5 and one sixtieth per frame, the time grows by 0.2 and the blend ends
      // after about five frames.
      m_fMouthBlendTime += CFSystem::deltaT60ths / m_fMouthBlendDelta;
      if (m_fMouthBlendTime >= 1.0f) {
        m_eCurrentMouthShapeIndex = ConvertMouthShapeEnum(m_eNextMouthShape);
        m_eNextMouthShape = EMOUTHSHAPE_NOOF;
        list.Add(mouth(m_eCurrentMouthShapeIndex), m);
      } else {
        // The two weights always share out m: at blend time 0.4 and m 0.5 they are 0.3 and 0.2.
        list.Add(mouth(m_eCurrentMouthShapeIndex), (1.0f - m_fMouthBlendTime) * m);
        list.Add(mouth(ConvertMouthShapeEnum(m_eNextMouthShape)), m_fMouthBlendTime * m);
      }
    } else {
      // Once the weight is close to its aim the mouth is no longer written on its own account.
      if (fabsf(m_xMouthBlendModifier.m_valueAim - m) > kMouthSettledDistance) list.Add(mouth(m_eCurrentMouthShapeIndex), m);
      if (eyesBlending) list.Add(mouth(m_eCurrentMouthShapeIndex), m);
      if (m_eNextMouthShape != EMOUTHSHAPE_NOOF) m_fMouthBlendTime = 0.0f;
    }
  }
  if (list.n)
    baSetMorphTargetList(actor->actorInstance, actor->actorInstance->rootNodeInstance, list.n, list.targets, list.weights, 0);
}

void CCharacterExpression::StartLipSync() {
  CFActorResource* actor = m_pxActorResource;
  if (!actor || !actor->actorInstance || !m_uFlags.boMouthBlendShapes) return;
  // Reset for each line, so that StopLipSync restores the flag just when this line removed it.
  m_uFlags.boHadMorphKeys = 0;
  _TBActorNodeInstance* root = actor->actorInstance->rootNodeInstance;
  if (root && (root->flags & CHARACTER_EXPRESSION_MORPH_KEYS_FLAG)) {
    baSetActorNodeFlags(actor->actorInstance, root, 0, CHARACTER_EXPRESSION_MORPH_KEYS_FLAG, 0);
    m_uFlags.boHadMorphKeys = 1;
  }
  // The mouth shapes fade towards weight 0 until a volume arrives; StopLipSync sets the aim back
  // to 1.
  m_xMouthBlendModifier.m_valueAim = 0.0f;
}

void CCharacterExpression::ExpressLipSync(float i_fVolume) {
  CHomerInertia& modifier = m_xMouthBlendModifier;
  // Morph shapes take precedence when a mouth bone was set up too.
  if (m_uFlags.boMouthBlendShapes) {
    // A volume of 0.1 aims at 0.4; from 0.25 upwards the aim stays at 1.
    modifier.m_valueAim = fminf(i_fVolume * kLipSyncVolumeScale, 1.0f);
    modifier.m_factor = modifier.m_valueAim > modifier.m_value ? kMouthOpening : kMouthClosing;
    // A running blend is left to finish, as a new request on each call would keep restarting it at
    // 0. The volume still takes effect through the modifier.
    if (m_fMouthBlendTime < 1.0f) return;
    // The lip-sync shapes set up, in a row from the first.
    int n = 0;
    while (n < EMOUTHSHAPE_LIPSYNC_MAX - EMOUTHSHAPE_LIPSYNC && m_anMouthShapeIndicies[EMOUTHSHAPE_LIPSYNC + n]) ++n;
    EMouthShape shape = EMOUTHSHAPE_LIPSYNC;
    float blend = kSingleLipSyncBlend;
    if (n > 1) {
      // Low shapes are likelier and blend more slowly.
      const int r1 = bmVanillaRand(), r2 = bmVanillaRand(), r3 = bmVanillaRand();
      // The first draw sets a limit and the second picks below it. With three shapes, the chances
      // are 11, 5 and 2 in 18 for the first, second and third.
      const int b = r1 % n + 1;
      const int k = r2 % b;
      shape = (EMouthShape)(EMOUTHSHAPE_LIPSYNC + k);
      // The first shape takes 8 to 11 sixtieths, the third 6 to 9.
      blend = (float)(6 - k) + 2.0f + 3.0f * (float)r3 / 32767.0f;
    }
    SetMouthShape(shape, blend);
    return;
  }
  if (!m_uFlags.boMouthBone) return;
  modifier.m_valueAim = i_fVolume;
  modifier.m_factor = modifier.m_valueAim > modifier.m_value ? kMouthOpening : kMouthClosing;
  // Advanced here because Update moves the modifier only for a morph mouth.
  modifier.Update(CFSystem::deltaT60ths);
  const float m = modifier.m_value;
  float angle[3], offset[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  for (int i = 0; i < 3; ++i) {
    const bool open = m > m_nMouthBoneThreshold;
    // Up to the threshold the mouth stays shut. Above it the angle grows evenly: threshold 20, m
    // 147.5 and multiplier 1 give 127.5 / 255 of a quarter turn, or 45 degrees.
    angle[i] = open ? (m - m_nMouthBoneThreshold) * m_nMouthBoneAngMultiplier[i] * kHalfPi / 255.0f : 0.0f;
    offset[i] = open ? (m - m_nMouthBoneThreshold) * m_nMouthBonePosMultiplier[i] : 0.0f;
  }
  float quat[4];
  bmVanillaEulerToQuatXYZ(quat, angle[0], angle[1], angle[2]);
  if (m_pxMouthBone && m_pxMouthBone->nodeInstance && m_pxActorResource) {
    baSetAdditionalNodeOrientation(m_pxMouthBone->nodeInstance, quat, m_pxActorResource->actorInstance);
    baSetAdditionalNodePosition(m_pxMouthBone->nodeInstance, offset, m_pxActorResource->actorInstance);
  }
}

void CCharacterExpression::StopLipSync() {
  CFActorResource* actor = m_pxActorResource;
  if (m_uFlags.boMouthBlendShapes) {
    if (m_uFlags.boHadMorphKeys && actor && actor->actorInstance)
      baSetActorNodeFlags(actor->actorInstance, actor->actorInstance->rootNodeInstance, CHARACTER_EXPRESSION_MORPH_KEYS_FLAG,
                          CHARACTER_EXPRESSION_MORPH_KEYS_FLAG, 0);
    SetMouthShape(EMOUTHSHAPE_DEFAULT, kStopLipSyncBlend);
    m_xMouthBlendModifier.m_valueAim = 1.0f;
    return;
  }
  if (m_uFlags.boMouthBone && m_pxMouthBone && m_pxMouthBone->nodeInstance && actor) {
    // The bone loses its extra turn and shift at once, with no easing.
    const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f}, zero[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    baSetAdditionalNodeOrientation(m_pxMouthBone->nodeInstance, identity, actor->actorInstance);
    baSetAdditionalNodePosition(m_pxMouthBone->nodeInstance, zero, actor->actorInstance);
  }
}
