// STAND-INS for the screen blur's and the heat haze's entity classes (see the header).
#include "ScreenEffectClassStandIns.h"

#include "EntityClassRecordReader.h"
#include "bDisplay/renderState.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "feCore/CFResourceHandler.h"

#define SCREEN_EFFECT_CLASS_TAG "File", 0, 0x1001

namespace {

void InitNames(CFEntityClass* c, const char* ident, int id, unsigned int contentsCRC) {
  c->classIdent = ident;
  c->classCrc = bkStringLwrCRC(ident, 0);
  c->classContentsCrc = contentsCRC;
  c->classEnum = (short)id;
}

void ClearAsset(TFAssetRef& ref) {
  ref.resourceCrc = 0;
  ref.clientPtr = nullptr;
  ref.deployLocation = EFDEPLOYLOCATION_DONT;
}

}  // namespace

// --- The screen blur ---------------------------------------------------------------------------------

CECScreenBlurEffect::CECScreenBlurEffect() {
  InitNames(this, "Screen Blur Effect", GAME_ENTITYCLASS_SCREEN_BLUR_EFFECT, GAME_SCREENBLUREFFECT_CONTENTS_CRC);
  ClearAsset(texture);
  CECScreenBlurEffect::InitEntityClass();
}

CECScreenBlurEffect::~CECScreenBlurEffect() { fUnregisterAssetRef(texture); }

void CECScreenBlurEffect::InitEntityClass() {
  fUnregisterAssetRef(texture);
  ClearAsset(texture);
  alpha = 0.5f;
  usePositionOffset = 0;
  positionOffset = 0.0f;
  alphaMultiplier = 0.5f;
  scale = 1.05f;
  scaleMultiplier = 1.05f;
  numLayers = 1;
  alphaBlend = BDBLENDMODE_BLEND;
  animationSpeed = 1.0f;
  textureScale = 1.0f;
  rotationSpeed = 0.0f;
  useWorldSpacePosition = 0;
  fadeOnTime = 0.0f;
  fadeOffTime = 0.0f;
}

int CECScreenBlurEffect::Parse(CFWorldFileParser* parser) {
  EntityClassRecordReader in(parser, "CECScreenBlurEffect");
  fUnregisterAssetRef(texture);
  in.Asset(texture, "texture");
  alpha = in.Float("alpha");
  usePositionOffset = in.Int("usePositionOffset") & 1;
  positionOffset = in.Float("positionOffset");
  alphaMultiplier = in.Float("alphaMultiplier");
  scale = in.Float("scale");
  scaleMultiplier = in.Float("scaleMultiplier");
  numLayers = in.Ranged("numLayers", 0, 255);
  alphaBlend = in.Enum("alphaBlend", BDBLENDMODE_NOOF);
  animationSpeed = in.Float("animationSpeed");
  textureScale = in.Float("textureScale");
  rotationSpeed = in.Float("rotationSpeed");
  useWorldSpacePosition = in.Int("useWorldSpacePosition") & 1;
  fadeOnTime = in.Float("fadeOnTime");
  fadeOffTime = in.Float("fadeOffTime");
  if (in.ok()) return 0;
  CECScreenBlurEffect::InitEntityClass();
  return 1;
}

CFEntityClass* CECScreenBlurEffect::ReplicateEntityClass() const {
  return new (SCREEN_EFFECT_CLASS_TAG) CECScreenBlurEffect();
}

void CECScreenBlurEffect::CopyEntityClass(CFEntityClass* src) {
  const CECScreenBlurEffect* s = dynamic_cast<const CECScreenBlurEffect*>(src);
  if (!s || s == this) return;
  fUnregisterAssetRef(texture);
  // The name only: the copy registers its own client.
  texture = s->texture;
  texture.clientPtr = nullptr;
  alpha = s->alpha;
  usePositionOffset = s->usePositionOffset;
  positionOffset = s->positionOffset;
  alphaMultiplier = s->alphaMultiplier;
  scale = s->scale;
  scaleMultiplier = s->scaleMultiplier;
  numLayers = s->numLayers;
  alphaBlend = s->alphaBlend;
  animationSpeed = s->animationSpeed;
  textureScale = s->textureScale;
  rotationSpeed = s->rotationSpeed;
  useWorldSpacePosition = s->useWorldSpacePosition;
  fadeOnTime = s->fadeOnTime;
  fadeOffTime = s->fadeOffTime;
}

void CECScreenBlurEffect::BlendValues(CFEntityClass* ca, CFEntityClass* cb, float t) {
  const CECScreenBlurEffect* a = dynamic_cast<const CECScreenBlurEffect*>(ca);
  const CECScreenBlurEffect* b = dynamic_cast<const CECScreenBlurEffect*>(cb);
  if (!a || !b) return;
#define BLEND(f) f = fBlendNumber(a->f, b->f, t)
  BLEND(alpha), BLEND(positionOffset), BLEND(alphaMultiplier), BLEND(scale), BLEND(scaleMultiplier);
  BLEND(numLayers), BLEND(animationSpeed), BLEND(textureScale), BLEND(rotationSpeed), BLEND(fadeOnTime);
  BLEND(fadeOffTime);
#undef BLEND
}

void CECScreenBlurEffect::RegisterResourceClients(CFMode_World* w, unsigned int g, unsigned int l) {
  fRegisterAssetRef(texture, EFRESCLIENT_TEXTURE, 0, w, g, l);
  CFEntityClass::RegisterResourceClients(w, g, l);
}

void CECScreenBlurEffect::UnregisterResourceClients() {
  fUnregisterAssetRef(texture);
  CFEntityClass::UnregisterResourceClients();
}

// --- The heat haze -----------------------------------------------------------------------------------

CECHeatHazeParticleEffect::CECHeatHazeParticleEffect() {
  InitNames(this, "Heat Haze Particle Effect", GAME_ENTITYCLASS_HEAT_HAZE_PARTICLE_EFFECT,
            GAME_HEATHAZEPARTICLEEFFECT_CONTENTS_CRC);
  CECHeatHazeParticleEffect::InitEntityClass();
}

void CECHeatHazeParticleEffect::InitEntityClass() {
  noofParticles = 10;
  particleSize = 150.0f;
  boundingBox.nodeCrc = 0;
  boundingBox.nodePtr = nullptr;
  boundingBox.isSector = 0;
  warpGridU = warpGridV = 3;
  warpAmount = 0.02f;
  minDriftSpeedX = maxDriftSpeedX = minDriftSpeedY = maxDriftSpeedY = minDriftSpeedZ = maxDriftSpeedZ = 0.0f;
  heatHazeFlags = 0;
}

int CECHeatHazeParticleEffect::Parse(CFWorldFileParser* parser) {
  EntityClassRecordReader in(parser, "CECHeatHazeParticleEffect");
  noofParticles = in.Ranged("noofParticles", 0, 65535);
  particleSize = in.Float("particleSize");
  in.Node(boundingBox, "boundingBox");
  warpGridU = in.Ranged("warpGridU", 0, 255);
  warpGridV = in.Ranged("warpGridV", 0, 255);
  warpAmount = in.Float("warpAmount");
  minDriftSpeedX = in.Float("minDriftSpeedX");
  maxDriftSpeedX = in.Float("maxDriftSpeedX");
  minDriftSpeedY = in.Float("minDriftSpeedY");
  maxDriftSpeedY = in.Float("maxDriftSpeedY");
  minDriftSpeedZ = in.Float("minDriftSpeedZ");
  maxDriftSpeedZ = in.Float("maxDriftSpeedZ");
  heatHazeFlags = in.Hex("heatHazeFlags");
  if (in.ok()) return 0;
  CECHeatHazeParticleEffect::InitEntityClass();
  return 1;
}

CFEntityClass* CECHeatHazeParticleEffect::ReplicateEntityClass() const {
  return new (SCREEN_EFFECT_CLASS_TAG) CECHeatHazeParticleEffect();
}

void CECHeatHazeParticleEffect::PostLoadFixup(CFMode_World* world, int passNumber) {
  if (passNumber != 0) return;
  if (world)
    fFixupNodeRef(world, boundingBox);
  else
    boundingBox.nodePtr = nullptr, boundingBox.isSector = 0;
}

void CECHeatHazeParticleEffect::CopyEntityClass(CFEntityClass* src) {
  const CECHeatHazeParticleEffect* s = dynamic_cast<const CECHeatHazeParticleEffect*>(src);
  if (!s || s == this) return;
  noofParticles = s->noofParticles;
  particleSize = s->particleSize;
  boundingBox = s->boundingBox;
  warpGridU = s->warpGridU;
  warpGridV = s->warpGridV;
  warpAmount = s->warpAmount;
  minDriftSpeedX = s->minDriftSpeedX, maxDriftSpeedX = s->maxDriftSpeedX;
  minDriftSpeedY = s->minDriftSpeedY, maxDriftSpeedY = s->maxDriftSpeedY;
  minDriftSpeedZ = s->minDriftSpeedZ, maxDriftSpeedZ = s->maxDriftSpeedZ;
  heatHazeFlags = s->heatHazeFlags;
}

void CECHeatHazeParticleEffect::BlendValues(CFEntityClass* ca, CFEntityClass* cb, float t) {
  const CECHeatHazeParticleEffect* a = dynamic_cast<const CECHeatHazeParticleEffect*>(ca);
  const CECHeatHazeParticleEffect* b = dynamic_cast<const CECHeatHazeParticleEffect*>(cb);
  if (!a || !b) return;
#define BLEND(f) f = fBlendNumber(a->f, b->f, t)
  BLEND(noofParticles), BLEND(particleSize), BLEND(warpGridU), BLEND(warpGridV), BLEND(warpAmount);
  BLEND(minDriftSpeedX), BLEND(maxDriftSpeedX), BLEND(minDriftSpeedY), BLEND(maxDriftSpeedY);
  BLEND(minDriftSpeedZ), BLEND(maxDriftSpeedZ);
#undef BLEND
}

// --- Factories ---------------------------------------------------------------------------------------

CFEntityClass* EntityClassFactory_ScreenBlurEffect() {
  CFEntityClass* c = new (SCREEN_EFFECT_CLASS_TAG) CECScreenBlurEffect();
  c->classFlags.global = 1;
  return c;
}

CFEntityClass* EntityClassFactory_HeatHazeParticleEffect() {
  CFEntityClass* c = new (SCREEN_EFFECT_CLASS_TAG) CECHeatHazeParticleEffect();
  c->classFlags.global = 1;
  return c;
}

void GameAddScreenEffectEntityClassDescriptors() {
  frAddEntityClassDescriptor(GAME_ENTITYCLASS_SCREEN_BLUR_EFFECT, "Screen Blur Effect",
                             EntityClassFactory_ScreenBlurEffect);
  frAddEntityClassDescriptor(GAME_ENTITYCLASS_HEAT_HAZE_PARTICLE_EFFECT, "Heat Haze Particle Effect",
                             EntityClassFactory_HeatHazeParticleEffect);
}
