// STAND-INS for the tuning entity classes of the engine's effects, until the presentation entity
// classes are generated: only the values the effect kinds read, with plain defaults, read in the order
// they are declared (Parse), registered with the resource handler for their textures, and copied and
// blended whole. Replaced by the generated descriptors.
#pragma once
#include "feCore/fColour.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/fAttributeTypes.h"

struct _TBTexture;

// The classes' own ids (those of the simulated things' stand-ins lie between them).
#define EFENTITYCLASSID_DEFAULTPARTICLESYSTEM 9
#define EFENTITYCLASSID_DEFAULTSINGLEELECTRICITYEFFECT 38
#define EFENTITYCLASSID_DEFAULTSPARKEFFECT 51
#define EFENTITYCLASSID_DEFAULTTRAILPARTICLESYSTEM 43
#define EFENTITYCLASSID_DEFAULTSINGLETRAILEFFECT 36
#define EFENTITYCLASSID_DEFAULTACTORPARTICLESYSTEM 50

/// The texture an asset reference holds once registered and loaded; null otherwise.
_TBTexture* fAssetTexture(const TFAssetRef& ref);

class CECDefaultParticleSystem : public CFEntityClass {
 public:
  CECDefaultParticleSystem();
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  void BlendValues(CFEntityClass* a, CFEntityClass* b, float t) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void UnregisterResourceClients() override;
  void FreeData() override { fUnregisterAssetRef(texture); }
  int HasParentClass(EFEntityClassId classId) const override {
    return classId == (EFEntityClassId)EFENTITYCLASSID_DEFAULTPARTICLESYSTEM;
  }

  TFAssetRef texture;
  int useMaterials;
  int textureFrames;
  int fixedFrameRate;
  float textureFPS;
  int randomFirstFrame;
  int alphaBlendMode;
  TFColour startColour, endColour;
  int noofParticles;
  int dynamicAllocation;
  float particleLife, particleLifeVariation;
  float particleFadeIn, particleFadeOut;
  float releaseTime;
  int releaseNumber;
  float spawnFalloffStart, spawnFalloffEnd;
  float speed, speedVariation;
  int useNodeVelocity;
  float damping;
  float releaseAngleVarX, releaseAngleVarY;  // degrees
  int constantSpread;
  float minStartDistance, maxStartDistance;
  int applyGravity;
  TBVector gravity;
  float initialSize, initialSizeVariation, sizeDelta;
  float initialRotation, initialRotationVariation;  // degrees
  float rotationSpeed, rotationSpeedVariation, minimumRotationSpeed;  // turns per particle life
  int collideWithFloor;
  float floorCoefficient, floorHeight;
  int usePhysics;
};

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

/// The particle tuning with a ribbon behind each particle.
class CECDefaultTrailParticleSystem : public CECDefaultParticleSystem {
 public:
  CECDefaultTrailParticleSystem();
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalCRC, unsigned int localCRC) override;
  void UnregisterResourceClients() override;
  void FreeData() override {
    fUnregisterAssetRef(trailTexture);
    CECDefaultParticleSystem::FreeData();
  }
  int HasParentClass(EFEntityClassId classId) const override {
    return classId == (EFEntityClassId)EFENTITYCLASSID_DEFAULTTRAILPARTICLESYSTEM ||
           CECDefaultParticleSystem::HasParentClass(classId);
  }

  float trailLerp;   // how far a tail follows its particle per 60th of a second
  float trailWidth;
  TFAssetRef trailTexture;
};

/// The particle tuning with a model drawn for each particle.
class CECDefaultActorParticleSystem : public CECDefaultParticleSystem {
 public:
  CECDefaultActorParticleSystem();
  int Parse(CFWorldFileParser* parser) override;
  CFEntityClass* ReplicateEntityClass() const override;
  void InitEntityClass() override;
  void CopyEntityClass(CFEntityClass* src) override;
  int HasParentClass(EFEntityClassId classId) const override {
    return classId == (EFEntityClassId)EFENTITYCLASSID_DEFAULTACTORPARTICLESYSTEM ||
           CECDefaultParticleSystem::HasParentClass(classId);
  }

  TFAssetRef actor;  // read for its CRC and deploy location; the node holds the actor itself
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

CFEntityClass* EntityClassFactory_DefaultTrailParticleSystem();
CFEntityClass* EntityClassFactory_DefaultActorParticleSystem();
CFEntityClass* EntityClassFactory_DefaultSingleTrailEffect();
CFEntityClass* EntityClassFactory_DefaultParticleSystem();
CFEntityClass* EntityClassFactory_DefaultSingleElectricityEffect();
CFEntityClass* EntityClassFactory_DefaultSparkEffect();
