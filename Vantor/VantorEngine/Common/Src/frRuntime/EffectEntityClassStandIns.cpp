// STAND-INS for the effects' tuning entity classes (see the header).
#include "frRuntime/EffectEntityClassStandIns.h"

#include <string.h>

#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFTextureResource.h"
#include "frRuntime/CFWorldFileParser.h"

#define EFFECT_CLASS_TAG "File", 0, 0x1001

_TBTexture* fAssetTexture(const TFAssetRef& ref) {
  CFTextureResource* t = dynamic_cast<CFTextureResource*>(ref.clientPtr);
  return t ? t->texturePtr : nullptr;
}

namespace {

/// An asset's CRC and deploy location; a location out of range is refused (logged) and the asset
/// is not registered.
void ReadAsset(CFWorldFileParser* p, TFAssetRef& ref) {
  fReadAssetCrc(p, ref);
  const int deploy = p->fGetNextInt();
  if (deploy < EFDEPLOYLOCATION_INVALID || deploy >= EFDEPLOYLOCATION_NOOF) {
    bkPrintf("CFWorldFileParser: *** WARNING asset 0x%08x: deploy location %d refused\n", ref.resourceCrc, deploy);
    ++p->parseWarnings;
    ref.resourceCrc = 0;
    ref.deployLocation = EFDEPLOYLOCATION_INVALID;
    return;
  }
  ref.deployLocation = (EFDeployLocation)deploy;
}

/// A copy of an asset reference holds its own reference on the client.
void CopyAsset(TFAssetRef& dest, const TFAssetRef& src) {
  if (&dest == &src) return;
  fUnregisterAssetRef(dest);
  dest = src;
  if (dest.clientPtr) dest.clientPtr->AddRef();
}

void InitAsset(TFAssetRef& ref) {
  ref.resourceCrc = 0;
  ref.clientPtr = nullptr;
  ref.deployLocation = (EFDeployLocation)0;
}

/// Every value of src into dest, both of one class; the class's own record (flags, references) stays
/// and the texture reference takes a reference of its own.
template <class T>
void CopyValues(T* dest, const T* src, TFAssetRef T::*asset) {
  const TFEntityClassFlags flags = dest->classFlags;
  const unsigned short refs = dest->refCount;
  const unsigned int runtime = dest->runtimeCRC;
  const TFAssetRef keep = dest->*asset;
  *dest = *src;
  dest->classFlags = flags;
  dest->refCount = refs;
  dest->runtimeCRC = runtime;
  dest->*asset = keep;
  CopyAsset(dest->*asset, src->*asset);
}

void InitNames(CFEntityClass* c, const char* ident, int id) {
  c->classIdent = ident;
  c->classCrc = bkStringLwrCRC(ident, 0);
  c->classEnum = (short)id;
}

}  // namespace

// --- Particle system ----------------------------------------------------------------------------

CECDefaultParticleSystem::CECDefaultParticleSystem() {
  InitNames(this, "DefaultParticleSystem", EFENTITYCLASSID_DEFAULTPARTICLESYSTEM);
  InitAsset(texture);
  InitEntityClass();
}

void CECDefaultParticleSystem::InitEntityClass() {
  fUnregisterAssetRef(texture);
  InitAsset(texture);
  useMaterials = 0;
  textureFrames = 1;
  fixedFrameRate = 0;
  textureFPS = 0.0f;
  randomFirstFrame = 0;
  alphaBlendMode = 0;
  startColour = endColour = TFColour{127, 127, 127, 127};
  noofParticles = 16;
  dynamicAllocation = 0;
  particleLife = 1.0f;
  particleLifeVariation = 0.0f;
  particleFadeIn = particleFadeOut = 0.0f;
  releaseTime = 0.1f;
  releaseNumber = 1;
  spawnFalloffStart = 1000.0f;
  spawnFalloffEnd = 2000.0f;
  speed = 1.0f;
  speedVariation = 0.0f;
  useNodeVelocity = 0;
  damping = 0.0f;
  releaseAngleVarX = releaseAngleVarY = 0.0f;
  constantSpread = 0;
  minStartDistance = maxStartDistance = 0.0f;
  applyGravity = 0;
  gravity[0] = 0.0f, gravity[1] = -9.8f, gravity[2] = 0.0f, gravity[3] = 1.0f;
  initialSize = 1.0f;
  initialSizeVariation = sizeDelta = 0.0f;
  initialRotation = initialRotationVariation = 0.0f;
  rotationSpeed = rotationSpeedVariation = minimumRotationSpeed = 0.0f;
  collideWithFloor = 0;
  floorCoefficient = 0.5f;
  floorHeight = 0.0f;
  usePhysics = 0;
}

int CECDefaultParticleSystem::Parse(CFWorldFileParser* p) {
  ReadAsset(p, texture);
  useMaterials = p->fGetNextInt();
  textureFrames = p->fGetNextInt();
  fixedFrameRate = p->fGetNextInt();
  textureFPS = p->fGetNextFloat();
  randomFirstFrame = p->fGetNextInt();
  alphaBlendMode = p->fGetNextInt();
  fReadColour(p, startColour);
  fReadColour(p, endColour);
  noofParticles = p->fGetNextInt();
  dynamicAllocation = p->fGetNextInt();
  particleLife = p->fGetNextFloat();
  particleLifeVariation = p->fGetNextFloat();
  particleFadeIn = p->fGetNextFloat();
  particleFadeOut = p->fGetNextFloat();
  releaseTime = p->fGetNextFloat();
  releaseNumber = p->fGetNextInt();
  spawnFalloffStart = p->fGetNextFloat();
  spawnFalloffEnd = p->fGetNextFloat();
  speed = p->fGetNextFloat();
  speedVariation = p->fGetNextFloat();
  useNodeVelocity = p->fGetNextInt();
  damping = p->fGetNextFloat();
  releaseAngleVarX = p->fGetNextFloat();
  releaseAngleVarY = p->fGetNextFloat();
  constantSpread = p->fGetNextInt();
  minStartDistance = p->fGetNextFloat();
  maxStartDistance = p->fGetNextFloat();
  applyGravity = p->fGetNextInt();
  fReadVector(p, gravity);
  initialSize = p->fGetNextFloat();
  initialSizeVariation = p->fGetNextFloat();
  sizeDelta = p->fGetNextFloat();
  initialRotation = p->fGetNextFloat();
  initialRotationVariation = p->fGetNextFloat();
  rotationSpeed = p->fGetNextFloat();
  rotationSpeedVariation = p->fGetNextFloat();
  minimumRotationSpeed = p->fGetNextFloat();
  collideWithFloor = p->fGetNextInt();
  floorCoefficient = p->fGetNextFloat();
  floorHeight = p->fGetNextFloat();
  usePhysics = p->fGetNextInt();
  return 0;
}

CFEntityClass* CECDefaultParticleSystem::ReplicateEntityClass() const {
  return new (EFFECT_CLASS_TAG) CECDefaultParticleSystem();
}

void CECDefaultParticleSystem::CopyEntityClass(CFEntityClass* src) {
  CECDefaultParticleSystem* s = dynamic_cast<CECDefaultParticleSystem*>(src);
  if (!s || s == this) return;
  CopyValues(this, s, &CECDefaultParticleSystem::texture);
}

void CECDefaultParticleSystem::BlendValues(CFEntityClass* ca, CFEntityClass* cb, float t) {
  CECDefaultParticleSystem* a = dynamic_cast<CECDefaultParticleSystem*>(ca);
  CECDefaultParticleSystem* b = dynamic_cast<CECDefaultParticleSystem*>(cb);
  if (!a || !b) return;
#define BLEND(f) f = fBlendNumber(a->f, b->f, t)
  BLEND(textureFPS);
  startColour = fBlendColour(a->startColour, b->startColour, t);
  endColour = fBlendColour(a->endColour, b->endColour, t);
  BLEND(particleLife), BLEND(particleLifeVariation), BLEND(particleFadeIn), BLEND(particleFadeOut);
  BLEND(releaseTime), BLEND(releaseNumber), BLEND(spawnFalloffStart), BLEND(spawnFalloffEnd);
  BLEND(speed), BLEND(speedVariation), BLEND(damping), BLEND(releaseAngleVarX), BLEND(releaseAngleVarY);
  BLEND(minStartDistance), BLEND(maxStartDistance);
  for (int i = 0; i < 3; ++i) BLEND(gravity[i]);
  BLEND(initialSize), BLEND(initialSizeVariation), BLEND(sizeDelta), BLEND(initialRotation);
  BLEND(initialRotationVariation), BLEND(rotationSpeed), BLEND(rotationSpeedVariation), BLEND(minimumRotationSpeed);
  BLEND(floorCoefficient), BLEND(floorHeight);
#undef BLEND
}

void CECDefaultParticleSystem::RegisterResourceClients(CFMode_World* w, unsigned int g, unsigned int l) {
  fRegisterAssetRef(texture, EFRESCLIENT_TEXTURE, 0, w, g, l);
  CFEntityClass::RegisterResourceClients(w, g, l);
}

void CECDefaultParticleSystem::UnregisterResourceClients() {
  fUnregisterAssetRef(texture);
  CFEntityClass::UnregisterResourceClients();
}

// --- Electricity ----------------------------------------------------------------------------------

CECDefaultSingleElectricityEffect::CECDefaultSingleElectricityEffect() {
  InitNames(this, "DefaultSingleElectricityEffect", EFENTITYCLASSID_DEFAULTSINGLEELECTRICITYEFFECT);
  InitAsset(texture);
  InitEntityClass();
}

void CECDefaultSingleElectricityEffect::InitEntityClass() {
  fUnregisterAssetRef(texture);
  InitAsset(texture);
  colour = TFColour{127, 127, 127, 127};
  numberOfSegments = 8;
  alphaBlendMode = 0;
  startWidth = middleWidth = endWidth = 0.1f;
  arcWaveLength = 1.0f;
  arcAmplitude = 0.0f;
  arcTime = 1.0f;
  flicker = 0.0f;
  extraAccuracy = 0;
  memset(&startNode, 0, sizeof startNode);
  memset(&endNode, 0, sizeof endNode);
}

int CECDefaultSingleElectricityEffect::Parse(CFWorldFileParser* p) {
  fReadColour(p, colour);
  numberOfSegments = p->fGetNextInt();
  ReadAsset(p, texture);
  alphaBlendMode = p->fGetNextInt();
  startWidth = p->fGetNextFloat();
  middleWidth = p->fGetNextFloat();
  endWidth = p->fGetNextFloat();
  arcWaveLength = p->fGetNextFloat();
  arcAmplitude = p->fGetNextFloat();
  arcTime = p->fGetNextFloat();
  flicker = p->fGetNextFloat();
  extraAccuracy = p->fGetNextInt();
  fReadNodeRef(p, startNode);
  fReadNodeRef(p, endNode);
  return 0;
}

CFEntityClass* CECDefaultSingleElectricityEffect::ReplicateEntityClass() const {
  return new (EFFECT_CLASS_TAG) CECDefaultSingleElectricityEffect();
}

void CECDefaultSingleElectricityEffect::CopyEntityClass(CFEntityClass* src) {
  CECDefaultSingleElectricityEffect* s = dynamic_cast<CECDefaultSingleElectricityEffect*>(src);
  if (!s || s == this) return;
  CopyValues(this, s, &CECDefaultSingleElectricityEffect::texture);
}

void CECDefaultSingleElectricityEffect::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFEntityClass::PostLoadFixup(world, passNumber);
  if (passNumber != 0 || !world) return;
  if (startNode.nodeCrc && !startNode.nodePtr) fFixupNodeRef(world, startNode);
  if (endNode.nodeCrc && !endNode.nodePtr) fFixupNodeRef(world, endNode);
}

void CECDefaultSingleElectricityEffect::RegisterResourceClients(CFMode_World* w, unsigned int g, unsigned int l) {
  fRegisterAssetRef(texture, EFRESCLIENT_TEXTURE, 0, w, g, l);
  CFEntityClass::RegisterResourceClients(w, g, l);
}

void CECDefaultSingleElectricityEffect::UnregisterResourceClients() {
  fUnregisterAssetRef(texture);
  CFEntityClass::UnregisterResourceClients();
}

// --- Sparks ---------------------------------------------------------------------------------------

CECDefaultSparkEffect::CECDefaultSparkEffect() {
  InitNames(this, "DefaultSparkEffect", EFENTITYCLASSID_DEFAULTSPARKEFFECT);
  InitAsset(sparkTexture);
  InitEntityClass();
}

void CECDefaultSparkEffect::InitEntityClass() {
  fUnregisterAssetRef(sparkTexture);
  InitAsset(sparkTexture);
  noofSparks = 16;
  sparkLength = 8;
  sparkColour = TFColour{127, 127, 127, 127};
  alphaBlendMode = 0;
  releaseTime = 0.1f;
  releaseNumber = 1;
  speedVar = 0.0f;
  speed = 1.0f;
  gravity[0] = 0.0f, gravity[1] = -9.8f, gravity[2] = 0.0f, gravity[3] = 1.0f;
  sparkLife = 1.0f;
  sparkLifeVar = 0.0f;
  sparkSize = 1.0f;
  initSparkSizeVar = 0.0f;
  usePhysics = 0;
  constantSpread = 0;
  releaseAngVarX = releaseAngVarY = 0.0f;
  minStartDistance = maxStartDistance = 0.0f;
  useNodeVelocity = 0;
  damping = 0.0f;
  sparkFade = 0.0f;
}

int CECDefaultSparkEffect::Parse(CFWorldFileParser* p) {
  noofSparks = p->fGetNextInt();
  sparkLength = p->fGetNextInt();
  ReadAsset(p, sparkTexture);
  fReadColour(p, sparkColour);
  alphaBlendMode = p->fGetNextInt();
  releaseTime = p->fGetNextFloat();
  releaseNumber = p->fGetNextInt();
  speedVar = p->fGetNextFloat();
  speed = p->fGetNextFloat();
  fReadVector(p, gravity);
  sparkLife = p->fGetNextFloat();
  sparkLifeVar = p->fGetNextFloat();
  sparkSize = p->fGetNextFloat();
  initSparkSizeVar = p->fGetNextFloat();
  usePhysics = p->fGetNextInt();
  constantSpread = p->fGetNextInt();
  releaseAngVarX = p->fGetNextFloat();
  releaseAngVarY = p->fGetNextFloat();
  minStartDistance = p->fGetNextFloat();
  maxStartDistance = p->fGetNextFloat();
  useNodeVelocity = p->fGetNextInt();
  damping = p->fGetNextFloat();
  sparkFade = p->fGetNextFloat();
  return 0;
}

CFEntityClass* CECDefaultSparkEffect::ReplicateEntityClass() const { return new (EFFECT_CLASS_TAG) CECDefaultSparkEffect(); }

void CECDefaultSparkEffect::CopyEntityClass(CFEntityClass* src) {
  CECDefaultSparkEffect* s = dynamic_cast<CECDefaultSparkEffect*>(src);
  if (!s || s == this) return;
  CopyValues(this, s, &CECDefaultSparkEffect::sparkTexture);
}

void CECDefaultSparkEffect::RegisterResourceClients(CFMode_World* w, unsigned int g, unsigned int l) {
  fRegisterAssetRef(sparkTexture, EFRESCLIENT_TEXTURE, 0, w, g, l);
  CFEntityClass::RegisterResourceClients(w, g, l);
}

void CECDefaultSparkEffect::UnregisterResourceClients() {
  fUnregisterAssetRef(sparkTexture);
  CFEntityClass::UnregisterResourceClients();
}

CFEntityClass* EntityClassFactory_DefaultParticleSystem() { return new (EFFECT_CLASS_TAG) CECDefaultParticleSystem(); }
CFEntityClass* EntityClassFactory_DefaultSingleElectricityEffect() {
  return new (EFFECT_CLASS_TAG) CECDefaultSingleElectricityEffect();
}
CFEntityClass* EntityClassFactory_DefaultSparkEffect() { return new (EFFECT_CLASS_TAG) CECDefaultSparkEffect(); }

// --- Trail particle system --------------------------------------------------------------------------

CECDefaultTrailParticleSystem::CECDefaultTrailParticleSystem() {
  InitNames(this, "DefaultTrailParticleSystem", EFENTITYCLASSID_DEFAULTTRAILPARTICLESYSTEM);
  InitAsset(trailTexture);
  trailLerp = 0.5f;
  trailWidth = 0.1f;
}

void CECDefaultTrailParticleSystem::InitEntityClass() {
  CECDefaultParticleSystem::InitEntityClass();
  fUnregisterAssetRef(trailTexture);
  InitAsset(trailTexture);
  trailLerp = 0.5f;
  trailWidth = 0.1f;
}

int CECDefaultTrailParticleSystem::Parse(CFWorldFileParser* p) {
  CECDefaultParticleSystem::Parse(p);
  trailLerp = p->fGetNextFloat();
  trailWidth = p->fGetNextFloat();
  ReadAsset(p, trailTexture);
  return 0;
}

CFEntityClass* CECDefaultTrailParticleSystem::ReplicateEntityClass() const {
  return new (EFFECT_CLASS_TAG) CECDefaultTrailParticleSystem();
}

void CECDefaultTrailParticleSystem::CopyEntityClass(CFEntityClass* src) {
  CECDefaultTrailParticleSystem* s = dynamic_cast<CECDefaultTrailParticleSystem*>(src);
  if (!s || s == this) return;
  const TFAssetRef keep = trailTexture;
  CECDefaultParticleSystem::CopyEntityClass(src);
  trailLerp = s->trailLerp;
  trailWidth = s->trailWidth;
  trailTexture = keep;
  CopyAsset(trailTexture, s->trailTexture);
}

void CECDefaultTrailParticleSystem::RegisterResourceClients(CFMode_World* w, unsigned int g, unsigned int l) {
  fRegisterAssetRef(trailTexture, EFRESCLIENT_TEXTURE, 0, w, g, l);
  CECDefaultParticleSystem::RegisterResourceClients(w, g, l);
}

void CECDefaultTrailParticleSystem::UnregisterResourceClients() {
  fUnregisterAssetRef(trailTexture);
  CECDefaultParticleSystem::UnregisterResourceClients();
}

// --- Single trail ------------------------------------------------------------------------------------

CECDefaultSingleTrailEffect::CECDefaultSingleTrailEffect() {
  InitNames(this, "DefaultSingleTrailEffect", EFENTITYCLASSID_DEFAULTSINGLETRAILEFFECT);
  InitAsset(trailTexture);
  InitEntityClass();
}

void CECDefaultSingleTrailEffect::InitEntityClass() {
  fUnregisterAssetRef(trailTexture);
  InitAsset(trailTexture);
  trailColour = TFColour{127, 127, 127, 127};
  textureWrapU = textureWrapV = 1.0f;
  trailAlphaBlend = 0;
  trailWidth = 0.2f;
  trailWidthDelta = 0.0f;
  trailSectionTime = 0.1f;
  trailLife = 1.0f;
  trailFadeOut = 0.0f;
  for (int i = 0; i < 3; ++i) trailAcceleration[i] = trailRandomVelocity[i] = 0.0f;
  trailAcceleration[3] = trailRandomVelocity[3] = 1.0f;
  useNodeVelocity = 0;
}

int CECDefaultSingleTrailEffect::Parse(CFWorldFileParser* p) {
  fReadColour(p, trailColour);
  ReadAsset(p, trailTexture);
  textureWrapU = p->fGetNextFloat();
  textureWrapV = p->fGetNextFloat();
  trailAlphaBlend = p->fGetNextInt();
  trailWidth = p->fGetNextFloat();
  trailWidthDelta = p->fGetNextFloat();
  trailSectionTime = p->fGetNextFloat();
  trailLife = p->fGetNextFloat();
  trailFadeOut = p->fGetNextFloat();
  fReadVector(p, trailAcceleration);
  fReadVector(p, trailRandomVelocity);
  useNodeVelocity = p->fGetNextInt();
  return 0;
}

CFEntityClass* CECDefaultSingleTrailEffect::ReplicateEntityClass() const {
  return new (EFFECT_CLASS_TAG) CECDefaultSingleTrailEffect();
}

void CECDefaultSingleTrailEffect::CopyEntityClass(CFEntityClass* src) {
  CECDefaultSingleTrailEffect* s = dynamic_cast<CECDefaultSingleTrailEffect*>(src);
  if (!s || s == this) return;
  CopyValues(this, s, &CECDefaultSingleTrailEffect::trailTexture);
}

void CECDefaultSingleTrailEffect::RegisterResourceClients(CFMode_World* w, unsigned int g, unsigned int l) {
  fRegisterAssetRef(trailTexture, EFRESCLIENT_TEXTURE, 0, w, g, l);
  CFEntityClass::RegisterResourceClients(w, g, l);
}

void CECDefaultSingleTrailEffect::UnregisterResourceClients() {
  fUnregisterAssetRef(trailTexture);
  CFEntityClass::UnregisterResourceClients();
}

CFEntityClass* EntityClassFactory_DefaultTrailParticleSystem() {
  return new (EFFECT_CLASS_TAG) CECDefaultTrailParticleSystem();
}
CFEntityClass* EntityClassFactory_DefaultSingleTrailEffect() { return new (EFFECT_CLASS_TAG) CECDefaultSingleTrailEffect(); }

// --- Actor particle system ----------------------------------------------------------------------------

CECDefaultActorParticleSystem::CECDefaultActorParticleSystem() {
  InitNames(this, "DefaultActorParticleSystem", EFENTITYCLASSID_DEFAULTACTORPARTICLESYSTEM);
  InitAsset(actor);
}

void CECDefaultActorParticleSystem::InitEntityClass() {
  CECDefaultParticleSystem::InitEntityClass();
  InitAsset(actor);
}

int CECDefaultActorParticleSystem::Parse(CFWorldFileParser* p) {
  CECDefaultParticleSystem::Parse(p);
  ReadAsset(p, actor);
  return 0;
}

CFEntityClass* CECDefaultActorParticleSystem::ReplicateEntityClass() const {
  return new (EFFECT_CLASS_TAG) CECDefaultActorParticleSystem();
}

void CECDefaultActorParticleSystem::CopyEntityClass(CFEntityClass* src) {
  CECDefaultActorParticleSystem* s = dynamic_cast<CECDefaultActorParticleSystem*>(src);
  if (!s || s == this) return;
  CECDefaultParticleSystem::CopyEntityClass(src);
  actor.resourceCrc = s->actor.resourceCrc;
  actor.deployLocation = s->actor.deployLocation;
  actor.clientPtr = nullptr;
}

CFEntityClass* EntityClassFactory_DefaultActorParticleSystem() {
  return new (EFFECT_CLASS_TAG) CECDefaultActorParticleSystem();
}
