// The game's particle effects' and the advanced decal system's tuning values (see the header).
#include "gameParticleWriter.h"

namespace qftools {

// These contents CRCs are fixed numbers, not computed from the values written below. Adding,
// removing or reordering values leaves them as they are, so the two must be kept in step by hand.
static const uint32_t kQFParticleSystemContentsCRC = 0xAD2683BFu;
static const uint32_t kCoverAreaSpriteEffectContentsCRC = 0x9E9E6077u;
static const uint32_t kQFActorParticleSystemContentsCRC = 0x7EFE4105u;
static const uint32_t kDecalSystemAdvancedContentsCRC = 0x614E4B23u;

static void Colour(WorldScript& s, const int c[4]) {
  for (int i = 0; i < 4; ++i) s.Int(c[i]);
}
static void Vector(WorldScript& s, const float v[3]) {
  for (int i = 0; i < 3; ++i) s.Float(v[i]);
}

// The game's block, appended to a stream that already holds the particle values. Values are told
// apart by position alone, so the order here is the format. Those of a disabled feature are
// written too: alphaThreshold goes out even when useAlphaThreshold is 0, which keeps the count
// constant.
static void QFValues(WorldScript& s, const WsQFParticleValues& q) {
  s.Float(q.onFloorMotionSlowDown).Float(q.onFloorRotationSlowDown);
  s.Hex(q.loopingSoundAsset).Hex(q.loopingSound).Float(q.loopingSoundFadeOffTime);
  s.Hex(q.emitSoundAsset).Hex(q.emitSound).Float(q.soundMinRange).Float(q.soundMaxRange);
  s.Int(q.attachParticlesToEffect).Float(q.scale);
  s.Hex(q.generationZoneCRC).Int(q.generateOnEdgeOnly).Int(q.radialVelocity).Int(q.lockZoneToEffect);
  s.Hex(q.floorDecalSystemCRC).Int(q.useAlphaThreshold).Int(q.alphaThreshold).Int(q.disableTranslucency);
  s.Float(q.angularInertia).Int(q.drawAsDecals).Hex(q.intensityFlags).Float(q.intensityChangeSpeed);
  s.Int(q.useColourVariation);
  Colour(s, q.baseColour);
  s.Int(q.hsvVariation);
  Colour(s, q.colourVariation);
  s.Float(q.hVariation).Float(q.sVariation).Float(q.vVariation);
  s.Int(q.faceDirectionOfTravel).Int(q.orbit).Int(q.orbitAtFixedRadius);
}

// Returns the stream without a record around it, so a derived class can append its own values
// before wrapping it.
WorldScript QFParticleSystemValues(const WsParticleSystemValues& p, const WsQFParticleValues& q) {
  WorldScript s = ParticleSystemValues(p);
  QFValues(s, q);
  return s;
}

EntityClassRecordDesc QFParticleSystemClass(const WsParticleSystemValues& p, const WsQFParticleValues& q) {
  const WorldScript s = QFParticleSystemValues(p, q);
  return WsPrivateClassRecord("QFDefaultParticleSystem", kQFParticleSystemContentsCRC, s);
}

// The cover area follows the game's block. Box, sphere and object values are all written whatever
// coverType says, so the layout does not vary with the type.
EntityClassRecordDesc CoverAreaSpriteEffectClass(const WsParticleSystemValues& p, const WsQFParticleValues& q,
                                                 const WsCoverAreaValues& c) {
  WorldScript s = ParticleSystemValues(p);
  QFValues(s, q);
  s.Int(c.coverType);
  Vector(s, c.coverBox);
  s.Int(c.coverBoxBaseOrigin).Int(c.coverBoxBasePlane).Float(c.coverSphere);
  Vector(s, c.coverSphereOffset);
  s.Hex(c.coverObjectCRC);
  return WsPrivateClassRecord("Cover Area Sprite Effect", kCoverAreaSpriteEffectContentsCRC, s);
}

// The actor's three values sit between the particle values and the game's block, which is why this
// cannot build on QFParticleSystemValues.
EntityClassRecordDesc QFActorParticleSystemClass(const WsParticleSystemValues& p, uint32_t actorCRC, int actorDeploy,
                                                 int lockAlphaBlendMode, const WsQFParticleValues& q) {
  WorldScript s = ParticleSystemValues(p);
  s.Hex(actorCRC).Int(actorDeploy).Int(lockAlphaBlendMode);
  QFValues(s, q);
  return WsPrivateClassRecord("QFDefaultActorParticleSystem", kQFActorParticleSystemContentsCRC, s);
}

// Starts from an empty stream: a decal system has neither the particle values nor the game's block
// in front of its own.
EntityClassRecordDesc DecalSystemAdvancedClass(const WsDecalSystemAdvancedValues& v) {
  WorldScript s;
  s.Hex(v.textureCRC).Int(v.textureDeploy).Int(v.numFrames).Int(v.frameSize).Float(v.animSpeed);
  s.Int(v.animLoopStyle).Int(v.numDecals).Float(v.decalSize).Int(v.renderStyle);
  Vector(s, v.pass2Offset);
  s.Int(v.orientation).Float(v.hardAnimModifier).Float(v.hardSizeModifier);
  return WsPrivateClassRecord("Decal System Advanced", kDecalSystemAdvancedContentsCRC, s);
}

}  // namespace qftools
