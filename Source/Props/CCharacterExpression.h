// A character's face: eye and mouth shapes blended from morph targets, and lip sync, either by
// choosing lip-sync mouth shapes from the speech's loudness or by opening a single jaw bone (a
// flappy mouth). The character makes one from its class's expression set-up and updates it every
// frame before its animation system; the lip-sync player drives the mouth while a line is spoken.
#pragma once
#include "Game/CHomerInertia.h"

class CFActorResource;
struct _TFNodeInstancePtr;

enum EEyeShape : int {
  EEYESHAPE_DEFAULT = 0,
  EEYESHAPE_MAD = 1,
  EEYESHAPE_SAD = 2,
  EEYESHAPE_NOOF = 3,  // also: no change pending
};

enum EMouthShape : int {
  EMOUTHSHAPE_DEFAULT = 0,
  EMOUTHSHAPE_NEUTRAL = 1,
  EMOUTHSHAPE_HAPPY = 2,
  EMOUTHSHAPE_SAD = 3,
  EMOUTHSHAPE_TERRIFIED = 4,
  EMOUTHSHAPE_LIPSYNC = 5,
  EMOUTHSHAPE_LIPSYNC_MAX = 11,
  EMOUTHSHAPE_NOOF = 12,  // also: no change pending
};

/// The root node's flag of the actor's own morph animation, held off while lip sync shapes the mouth.
#define CHARACTER_EXPRESSION_MORPH_KEYS_FLAG 0x200u

class CCharacterExpression {
 public:
  explicit CCharacterExpression(CFActorResource* i_pxActorResource = nullptr);
  virtual ~CCharacterExpression() {}

  /// Eye look is not animated by the face; kept for the callers' set-up.
  void InitLook(int i_boAnimControlled, float i_fLimitX, float i_fLimitY);
  /// The morph-target index of each eye shape (3).
  void InitEyes(const int* i_anIndicies);
  /// The morph-target index of each mouth shape (12).
  void InitBlendMouth(const int* i_anIndicies);
  /// The bone that opens as the mouth.
  void InitFlappyMouth(unsigned int i_un32MouthBoneCRC);
  /// Advances the eye and mouth blends and hands the morph targets to the actor.
  void Update();
  EEyeShape ConvertEyeShapeEnum(EEyeShape i_eShape) const;
  EMouthShape ConvertMouthShapeEnum(EMouthShape i_eShape) const;
  /// Starts a blend to the shape over i_fBlendTime sixtieths; asking for the shape shown does nothing.
  void SetMouthShape(EMouthShape i_eMouthShape, float i_fBlendTime);
  void StartLipSync();
  void StopLipSync();
  /// One frame of lip sync at the speech's relative volume (0..1).
  void ExpressLipSync(float i_fVolume);

  CFActorResource* m_pxActorResource;
  union {
    unsigned int nAllFlags;
    struct {
      unsigned int : 27;
      unsigned int boHadMorphKeys : 1;
      unsigned int boMouthBone : 1;
      unsigned int boMouthBlendShapes : 1;
      unsigned int boEyeBlendShapes : 1;
      unsigned int boAnimEyesLook : 1;  // the most significant bit
    };
  } m_uFlags;
  EEyeShape m_eDefaultEyeShape = EEYESHAPE_DEFAULT;
  int m_eCurrentEyeShapeIndex = 0;
  EEyeShape m_eNextEyeShape = EEYESHAPE_NOOF;
  float m_fEyeBlendTime = 1.0f;
  float m_fEyeBlendDelta = 24.0f;
  int m_anEyeShapeIndicies[3] = {};
  EMouthShape m_eDefaultMouthShape = EMOUTHSHAPE_DEFAULT;
  int m_eCurrentMouthShapeIndex = 0;
  EMouthShape m_eNextMouthShape = EMOUTHSHAPE_NOOF;
  float m_fMouthBlendTime = 1.0f;
  float m_fMouthBlendDelta = 12.0f;
  int m_anMouthShapeIndicies[12] = {};
  _TFNodeInstancePtr* m_pxMouthBone = nullptr;
  CHomerInertia m_xMouthBlendModifier;
  float m_nMouthBoneThreshold = 0.01f;
  float m_nMouthBoneAngMultiplier[3] = {100.0f, 0.0f, 0.0f};
  float m_nMouthBonePosMultiplier[3] = {0.0f, -5.0f, 0.0f};
};
