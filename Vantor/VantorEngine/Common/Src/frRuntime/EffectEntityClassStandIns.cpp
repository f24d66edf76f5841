// STAND-INS for the effects' tuning entity classes (see the header).
#include "frRuntime/EffectEntityClassStandIns.h"

#include <string.h>

#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFResource.h"
#include "feCore/CFTextureResource.h"
#include "frRuntime/CFWorldFileParser.h"

// Provides the tuning data of three effect kinds: a single electric arc, sparks and a single
// trail. A factory or ReplicateEntityClass makes an object holding defaults, then either Parse
// fills it from script tokens in a fixed order or CopyEntityClass takes the values of another
// object of the same class. RegisterResourceClients and UnregisterResourceClients take and drop
// the hold on the one texture each class refers to, and fAssetTexture gets the texture out of that
// reference. Because the hold is counted, a reference must be released before it is overwritten,
// and the resets and copies here follow that order.
#define EFFECT_CLASS_TAG "File", 0, 0x1001

// A reference with no client yields nullptr, because dynamic_cast of a null pointer gives null in
// both attempts.
_TBTexture* fAssetTexture(const TFAssetRef& ref) {
  // The generated classes register a basic client of the texture type; a full texture client serves too.
  if (CFTextureResource* t = dynamic_cast<CFTextureResource*>(ref.clientPtr)) return t->texturePtr;
  CFResource* basic = dynamic_cast<CFResource*>(ref.clientPtr);
  // The type is checked before texturePtr is read, since a basic client may stand for another kind
  // of resource.
  return basic && basic->clientType == EFRESCLIENT_TEXTURE ? basic->texturePtr : nullptr;
}

namespace {

/// An asset's CRC and deploy location; a location out of range is refused (logged) and the asset
/// is not registered.
void ReadAsset(CFWorldFileParser* p, TFAssetRef& ref) {
  fReadAssetCrc(p, ref);
  // The location is read before it is judged, so a refused asset has still used up its tokens and
  // the next field starts at the right place.
  const int deploy = p->fGetNextInt();
  // EFDEPLOYLOCATION_INVALID itself is accepted; EFDEPLOYLOCATION_NOOF is the first value refused
  // at the upper end.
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
  // Copying a reference onto itself would release the client first and then copy what is left, so
  // it is left alone.
  if (&dest == &src) return;
  // The old client has to go before the assignment below, which overwrites the pointer needed to
  // release it.
  fUnregisterAssetRef(dest);
  dest = src;
  if (dest.clientPtr) dest.clientPtr->AddRef();
}

// Overwrites the client pointer without releasing it, so call it only on new memory or straight
// after fUnregisterAssetRef.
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
  // The whole-object assignment would put the source's client pointer into dest without a
  // reference taken for it, and would lose dest's own pointer unreleased. Keeping the old
  // reference aside avoids both.
  const TFAssetRef keep = dest->*asset;
  *dest = *src;
  dest->classFlags = flags;
  dest->refCount = refs;
  dest->runtimeCRC = runtime;
  // With its own reference back in place, dest looks to CopyAsset like any other destination: the
  // old client is released, then the source's client is shared and counted.
  dest->*asset = keep;
  CopyAsset(dest->*asset, src->*asset);
}

void InitNames(CFEntityClass* c, const char* ident, int id) {
  // The pointer is stored, not the text, so ident must outlive the object; the constructors pass
  // string literals.
  c->classIdent = ident;
  c->classCrc = bkStringLwrCRC(ident, 0);
  c->classEnum = (short)id;
}

}  // namespace

// --- Electricity ----------------------------------------------------------------------------------

CECDefaultSingleElectricityEffect::CECDefaultSingleElectricityEffect() {
  InitNames(this, "DefaultSingleElectricityEffect", EFENTITYCLASSID_DEFAULTSINGLEELECTRICITYEFFECT);
  // Must come before InitEntityClass, which begins by releasing the texture and would otherwise
  // act on an uninitialised pointer.
  InitAsset(texture);
  InitEntityClass();
}

// Serves both the constructor and a later reset to defaults, which is why it releases a texture
// that may already be held.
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
  // Zeroed references have a zero nodeCrc, which PostLoadFixup takes to mean that there is no node
  // to look up.
  memset(&startNode, 0, sizeof startNode);
  memset(&endNode, 0, sizeof endNode);
}

// The tokens carry no field names here, so the order of the reads is the record layout. Moving,
// adding or dropping one read shifts every value after it.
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

// Returns a new object with default values, not a copy of this one; CopyEntityClass has to be
// called on the result to carry the values over.
CFEntityClass* CECDefaultSingleElectricityEffect::ReplicateEntityClass() const {
  return new (EFFECT_CLASS_TAG) CECDefaultSingleElectricityEffect();
}

void CECDefaultSingleElectricityEffect::CopyEntityClass(CFEntityClass* src) {
  CECDefaultSingleElectricityEffect* s = dynamic_cast<CECDefaultSingleElectricityEffect*>(src);
  // A null source or one of another class fails the cast, and the object then keeps its present
  // values.
  if (!s || s == this) return;
  CopyValues(this, s, &CECDefaultSingleElectricityEffect::texture);
}

void CECDefaultSingleElectricityEffect::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFEntityClass::PostLoadFixup(world, passNumber);
  // Nodes are looked up on pass 0 only, and only when there is a world to search.
  if (passNumber != 0 || !world) return;
  // A pointer already set is kept, so repeating the pass does not look the node up again.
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
  // Clears the pointer before InitEntityClass tries to release it, as in the electricity class.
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
  // The first three components are the direction and strength, here 9.8 downwards along y; the
  // fourth is filled with 1.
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
  // In this record the texture comes before the colour, while the electricity and trail records
  // have the colour first.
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
  // The member pointer tells CopyValues which field is the counted reference; a second texture
  // added to this class would need the same care.
  CopyValues(this, s, &CECDefaultSparkEffect::sparkTexture);
}

void CECDefaultSparkEffect::RegisterResourceClients(CFMode_World* w, unsigned int g, unsigned int l) {
  fRegisterAssetRef(sparkTexture, EFRESCLIENT_TEXTURE, 0, w, g, l);
  CFEntityClass::RegisterResourceClients(w, g, l);
}

void CECDefaultSparkEffect::UnregisterResourceClients() {
  // The texture is released before the base class does its own part, the same order in which
  // registering takes them.
  fUnregisterAssetRef(sparkTexture);
  CFEntityClass::UnregisterResourceClients();
}

// The factories take no arguments and return an object with its defaults set and no texture client
// yet.
CFEntityClass* EntityClassFactory_DefaultSingleElectricityEffect() {
  return new (EFFECT_CLASS_TAG) CECDefaultSingleElectricityEffect();
}
CFEntityClass* EntityClassFactory_DefaultSparkEffect() { return new (EFFECT_CLASS_TAG) CECDefaultSparkEffect(); }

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
  // Only x, y and z are zeroed in the loop; the fourth component of both vectors is set to 1
  // afterwards.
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
  // Both vectors are read whole, one after the other, and replace the defaults.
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
  // The trail's names and identifiers are the same in both objects, so the plain assignment inside
  // CopyValues does not disturb them.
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

CFEntityClass* EntityClassFactory_DefaultSingleTrailEffect() { return new (EFFECT_CLASS_TAG) CECDefaultSingleTrailEffect(); }
