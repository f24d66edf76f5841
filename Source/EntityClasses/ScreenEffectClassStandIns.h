// STAND-IN until the presentation entity classes are generated: the entity class of the heat haze
// ("Heat Haze Particle Effect", class 103), with its fields in record order and their defaults. It
// checks its record as it reads it: a record cut short, a token of the wrong type or a value out of range is refused with a
// logged error and fails the world's load. Replaced by the generated descriptors.
#pragma once
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/fAttributeTypes.h"

#define GAME_ENTITYCLASS_HEAT_HAZE_PARTICLE_EFFECT 103
/// The layout of the record.
#define GAME_HEATHAZEPARTICLEEFFECT_CONTENTS_CRC 0x39C1473Cu

/// The heat haze's flags as the script's number gives them (its first flag is the value 1).
#define GAME_HEATHAZEFLAG_FADEWITHHEIGHT 0x1u
#define GAME_HEATHAZEFLAG_WARPEACHFRAME 0x2u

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

CFEntityClass* EntityClassFactory_HeatHazeParticleEffect();

/// Adds the class's descriptor (called before the runtime builds its class tables).
void GameAddScreenEffectEntityClassDescriptors();
