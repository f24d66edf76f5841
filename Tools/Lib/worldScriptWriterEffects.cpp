// Records of the effect kinds for the world-script writer.
#include "worldScriptWriterEffects.h"

namespace qftools {

// Writes effect and decal settings as tokens in a fixed order. The Write functions append to the
// caller's script, while the Values functions build and return a script of their own. No field
// name is written, so position alone tells which value a token is, and moving, adding or dropping
// a call shifts the values after it. Fields are written whatever the flags beside them hold, so a
// record has the same number of values every time.
void WriteEffectRecord(WorldScript& out, const EffectRecordDesc& d) {
  out.Int(d.neverEnding).Int(d.restart).Int(d.deleteWhenFinished);
  out.Float(d.duration).Float(d.startTime).Float(d.restartTime);
}

// The parameter is a pointer despite the [4], so the compiler does not check the length; the array
// passed must hold at least four.
static void Colour(WorldScript& s, const int c[4]) {
  for (int i = 0; i < 4; ++i) s.Int(c[i]);
}
static void Vector(WorldScript& s, const float v[3]) {
  for (int i = 0; i < 3; ++i) s.Float(v[i]);
}

// Writes 51 values, of which the two colours take 8 and gravity 3. TrailParticleSystemValues
// begins with this whole run, so a value added here also moves the ones it adds.
WorldScript ParticleSystemValues(const WsParticleSystemValues& v) {
  WorldScript s;
  s.Hex(v.textureCRC).Int(v.textureDeploy);
  s.Int(v.useMaterials).Int(v.textureFrames).Int(v.fixedFrameRate).Float(v.textureFPS);
  s.Int(v.randomFirstFrame).Int(v.alphaBlendMode);
  Colour(s, v.startColour);
  Colour(s, v.endColour);
  s.Int(v.noofParticles).Int(v.dynamicAllocation);
  s.Float(v.particleLife).Float(v.particleLifeVariation).Float(v.particleFadeIn).Float(v.particleFadeOut);
  s.Float(v.releaseTime).Int(v.releaseNumber).Float(v.spawnFalloffStart).Float(v.spawnFalloffEnd);
  s.Float(v.speed).Float(v.speedVariation).Int(v.useNodeVelocity).Float(v.damping);
  s.Float(v.releaseAngleVarX).Float(v.releaseAngleVarY).Int(v.constantSpread);
  s.Float(v.minStartDistance).Float(v.maxStartDistance).Int(v.applyGravity);
  Vector(s, v.gravity);
  s.Float(v.initialSize).Float(v.initialSizeVariation).Float(v.sizeDelta);
  s.Float(v.initialRotation).Float(v.initialRotationVariation);
  s.Float(v.rotationSpeed).Float(v.rotationSpeedVariation).Float(v.minimumRotationSpeed);
  s.Int(v.collideWithFloor).Float(v.floorCoefficient).Float(v.floorHeight).Int(v.usePhysics);
  return s;
}

WorldScript ElectricityValues(const WsElectricityValues& v) {
  WorldScript s;
  Colour(s, v.colour);
  // The texture pair comes after the colour and segment count here, not first as in the particle
  // values.
  s.Int(v.numberOfSegments).Hex(v.textureCRC).Int(v.textureDeploy).Int(v.alphaBlendMode);
  s.Float(v.startWidth).Float(v.middleWidth).Float(v.endWidth);
  s.Float(v.arcWaveLength).Float(v.arcAmplitude).Float(v.arcTime).Float(v.flicker).Int(v.extraAccuracy);
  s.Hex(v.startNodeCRC).Hex(v.endNodeCRC);
  return s;
}

WorldScript SparkValues(const WsSparkValues& v) {
  WorldScript s;
  s.Int(v.noofSparks).Int(v.sparkLength).Hex(v.textureCRC).Int(v.textureDeploy);
  Colour(s, v.sparkColour);
  // speedVar goes before speed, the reverse of ParticleSystemValues. Both are floats, so a swap
  // would still compile and leave the token count unchanged.
  s.Int(v.alphaBlendMode).Float(v.releaseTime).Int(v.releaseNumber).Float(v.speedVar).Float(v.speed);
  Vector(s, v.gravity);
  s.Float(v.sparkLife).Float(v.sparkLifeVar).Float(v.sparkSize).Float(v.initSparkSizeVar);
  s.Int(v.usePhysics).Int(v.constantSpread).Float(v.releaseAngVarX).Float(v.releaseAngVarY);
  s.Float(v.minStartDistance).Float(v.maxStartDistance).Int(v.useNodeVelocity).Float(v.damping).Float(v.sparkFade);
  return s;
}

WorldScript TrailParticleSystemValues(const WsTrailParticleSystemValues& v) {
  // Starts from the 51 particle values and adds four, 55 in all.
  WorldScript s = ParticleSystemValues(v.particles);
  s.Float(v.trailLerp).Float(v.trailWidth).Hex(v.trailTextureCRC).Int(v.trailTextureDeploy);
  return s;
}

WorldScript SingleTrailValues(const WsSingleTrailValues& v) {
  WorldScript s;
  Colour(s, v.trailColour);
  s.Hex(v.textureCRC).Int(v.textureDeploy).Float(v.textureWrapU).Float(v.textureWrapV).Int(v.trailAlphaBlend);
  s.Float(v.trailWidth).Float(v.trailWidthDelta).Float(v.trailSectionTime).Float(v.trailLife).Float(v.trailFadeOut);
  Vector(s, v.trailAcceleration);
  Vector(s, v.trailRandomVelocity);
  s.Int(v.useNodeVelocity);
  return s;
}

void WriteDecalSystemRecord(WorldScript& out, const DecalSystemRecordDesc& d) {
  out.Int(d.maxVerts).Int(d.maxDecals).Int(d.maxMovingDecals).Hex(d.textureCRC).Int(d.textureDeploy);
  // zBias needs Float among these integers: written as an integer, 0.5 would lose its fraction and
  // become 0.
  out.Int(d.minVertsPerDecal).Int(d.maxVertsPerDecal).Float(d.zBias).Int(d.maxCameraFacingDecals);
  out.Int(d.updatesPerSecond).Float(d.facingAngle).Float(d.distanceLimit).Int(d.replaceOldDecals);
}

}  // namespace qftools
