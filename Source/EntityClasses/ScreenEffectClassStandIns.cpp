// STAND-IN for the heat haze's entity class (see the header).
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

}  // namespace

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

CFEntityClass* EntityClassFactory_HeatHazeParticleEffect() {
  CFEntityClass* c = new (SCREEN_EFFECT_CLASS_TAG) CECHeatHazeParticleEffect();
  c->classFlags.global = 1;
  return c;
}

void GameAddScreenEffectEntityClassDescriptors() {
  frAddEntityClassDescriptor(GAME_ENTITYCLASS_HEAT_HAZE_PARTICLE_EFFECT, "Heat Haze Particle Effect",
                             EntityClassFactory_HeatHazeParticleEffect);
}
