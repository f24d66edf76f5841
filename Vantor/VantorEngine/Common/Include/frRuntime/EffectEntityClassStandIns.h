// STAND-INS for the tuning entity classes of the engine's sparks, electricity and single trails, until
// their presentation entity classes are generated: only the values the effect kinds read, with plain
// defaults, read in the order they are declared (Parse), registered with the resource handler for their
// textures, and copied whole. Replaced by the generated descriptors. The particle systems' classes are
// generated (qexp_DefaultParticleSystem and its two children).
#pragma once
#include "feCore/fColour.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_DefaultActorParticleSystem.h"
#include "qexp_DefaultParticleSystem.h"
#include "qexp_DefaultTrailParticleSystem.h"

struct _TBTexture;

// The classes' own ids (those of the simulated things' stand-ins lie between them).
#define EFENTITYCLASSID_DEFAULTSINGLEELECTRICITYEFFECT 38
#define EFENTITYCLASSID_DEFAULTSPARKEFFECT 51
#define EFENTITYCLASSID_DEFAULTSINGLETRAILEFFECT 36

/// The texture an asset reference holds once registered and loaded (a basic texture client or a full
/// texture client); null otherwise.
_TBTexture* fAssetTexture(const TFAssetRef& ref);

class CECDefaultSingleElectricityEffect : public CFEntityClass {
 public:
  CECDefaultSingleElectricityEffect();
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void UnregisterResourceClients() override;
  void FreeData() override { fUnregisterAssetRef(texture); }

  TFColour colour;
  int numberOfSegments;
  TFAssetRef texture;
  int alphaBlendMode;
  float startWidth, middleWidth, endWidth;
  float arcWaveLength, arcAmplitude, arcTime;
  float flicker;
  int extraAccuracy;
  TFWorldNodeRef startNode, endNode;
};

class CECDefaultSparkEffect : public CFEntityClass {
 public:
  CECDefaultSparkEffect();
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void UnregisterResourceClients() override;
  void FreeData() override { fUnregisterAssetRef(sparkTexture); }

  int noofSparks;
  int sparkLength;
  TFAssetRef sparkTexture;
  TFColour sparkColour;
  int alphaBlendMode;
  float releaseTime;
  int releaseNumber;
  float speedVar, speed;
  TBVector gravity;
  float sparkLife, sparkLifeVar;
  float sparkSize, initSparkSizeVar;
  int usePhysics;
  int constantSpread;
  float releaseAngVarX, releaseAngVarY;  // degrees
  float minStartDistance, maxStartDistance;
  int useNodeVelocity;
  float damping;
  float sparkFade;
};

class CECDefaultSingleTrailEffect : public CFEntityClass {
 public:
  CECDefaultSingleTrailEffect();
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void UnregisterResourceClients() override;
  void FreeData() override { fUnregisterAssetRef(trailTexture); }

  TFColour trailColour;
  TFAssetRef trailTexture;
  float textureWrapU, textureWrapV;
  int trailAlphaBlend;
  float trailWidth, trailWidthDelta;  // per second
  float trailSectionTime;             // seconds between sections
  float trailLife, trailFadeOut;
  TBVector trailAcceleration;
  TBVector trailRandomVelocity;
  int useNodeVelocity;
};

CFEntityClass* EntityClassFactory_DefaultSingleTrailEffect();
CFEntityClass* EntityClassFactory_DefaultSingleElectricityEffect();
CFEntityClass* EntityClassFactory_DefaultSparkEffect();
