// STAND-INS until the presentation entity classes are generated: the entity classes of the screen
// blur ("Screen Blur Effect", class 258) and of the heat haze ("Heat Haze Particle Effect", class
// 103), with their fields in record order and their defaults. They check their records as they read
// them: a record cut short, a token of the wrong type or a value out of range is refused with a
// logged error and fails the world's load. Replaced by the generated descriptors.
#pragma once
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/fAttributeTypes.h"

#define GAME_ENTITYCLASS_HEAT_HAZE_PARTICLE_EFFECT 103
#define GAME_ENTITYCLASS_SCREEN_BLUR_EFFECT 258
/// The layouts of the two records.
#define GAME_SCREENBLUREFFECT_CONTENTS_CRC 0xD026F82Au
#define GAME_HEATHAZEPARTICLEEFFECT_CONTENTS_CRC 0x39C1473Cu

/// The heat haze's flags as the script's number gives them (its first flag is the value 1).
#define GAME_HEATHAZEFLAG_FADEWITHHEIGHT 0x1u
#define GAME_HEATHAZEFLAG_WARPEACHFRAME 0x2u

class CECScreenBlurEffect : public CFEntityClass {
 public:
  CECScreenBlurEffect();
  ~CECScreenBlurEffect() override;
  int HasParentClass(EFEntityClassId) const override { return 0; }
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  void BlendValues(CFEntityClass* a, CFEntityClass* b, float t) override;
  /// Registers the mask texture's client.
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void UnregisterResourceClients() override;

  TFAssetRef texture;
  float alpha;
  int usePositionOffset;
  float positionOffset;
  float alphaMultiplier;
  float scale;
  float scaleMultiplier;
  int numLayers;
  int alphaBlend;  // EPSEAlphaBlendMode
  float animationSpeed;
  float textureScale;
  float rotationSpeed;
  int useWorldSpacePosition;
  float fadeOnTime;
  float fadeOffTime;
};

class CECHeatHazeParticleEffect : public CFEntityClass {
 public:
  CECHeatHazeParticleEffect();
  int HasParentClass(EFEntityClassId) const override { return 0; }
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  /// Resolves the bounding box's reference (pass 0; null without a world).
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  void BlendValues(CFEntityClass* a, CFEntityClass* b, float t) override;

  int noofParticles;
  float particleSize;
  TFWorldNodeRef boundingBox;
  int warpGridU, warpGridV;
  float warpAmount;
  float minDriftSpeedX, maxDriftSpeedX, minDriftSpeedY, maxDriftSpeedY, minDriftSpeedZ, maxDriftSpeedZ;
  unsigned int heatHazeFlags;  // GAME_HEATHAZEFLAG_*
};

CFEntityClass* EntityClassFactory_ScreenBlurEffect();
CFEntityClass* EntityClassFactory_HeatHazeParticleEffect();

/// Adds the two classes' descriptors (called before the runtime builds its class tables).
void GameAddScreenEffectEntityClassDescriptors();
