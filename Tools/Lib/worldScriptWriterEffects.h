// Records of the effect kinds for the world-script writer: the effect record every effect reads after
// the advanced one, and the values of the effects' tuning classes (written as a class record's values).
#pragma once
#include <stdint.h>

#include "worldScriptWriter.h"

namespace qftools {

// Holds the settings of effects, their trails and decals as plain structs, each with a function
// that turns it into tokens. A caller makes a struct, changes the fields that matter and passes it
// on. Fields left alone are written with the defaults given here, so changing a default changes
// the output of every caller that relies on it.
struct EffectRecordDesc {
  int neverEnding = 0, restart = 0, deleteWhenFinished = 0;
  float duration = 1.0f;
  float startTime = 0.0f;  // the clock at a start
  float restartTime = 0.0f;
};
// Appends six values to out: the three flags as integers, then the three times as floats.
void WriteEffectRecord(WorldScript& out, const EffectRecordDesc& desc);

/// The particle system's tuning values in their reading order.
struct WsParticleSystemValues {
  // The CRC and textureDeploy are written one after the other as a pair, and a struct left alone
  // writes 0 for both.
  uint32_t textureCRC = 0;
  int textureDeploy = 0;
  int useMaterials = 0, textureFrames = 1, fixedFrameRate = 0;
  float textureFPS = 0.0f;
  int randomFirstFrame = 0, alphaBlendMode = 0;
  // Each colour is four integers written in index order, the whole start colour before the end
  // colour.
  int startColour[4] = {127, 127, 127, 127}, endColour[4] = {127, 127, 127, 127};
  int noofParticles = 16, dynamicAllocation = 0;
  float particleLife = 1.0f, particleLifeVariation = 0.0f, particleFadeIn = 0.0f, particleFadeOut = 0.0f;
  float releaseTime = 0.1f;
  int releaseNumber = 1;
  float spawnFalloffStart = 1000.0f, spawnFalloffEnd = 2000.0f;
  float speed = 1.0f, speedVariation = 0.0f;
  int useNodeVelocity = 0;
  float damping = 0.0f, releaseAngleVarX = 0.0f, releaseAngleVarY = 0.0f;
  int constantSpread = 0;
  float minStartDistance = 0.0f, maxStartDistance = 0.0f;
  int applyGravity = 0;
  // Written even when applyGravity is 0, as the floor values are when collideWithFloor is 0, so
  // the number of values does not change.
  float gravity[3] = {0.0f, -9.8f, 0.0f};
  float initialSize = 1.0f, initialSizeVariation = 0.0f, sizeDelta = 0.0f;
  float initialRotation = 0.0f, initialRotationVariation = 0.0f;
  float rotationSpeed = 0.0f, rotationSpeedVariation = 0.0f, minimumRotationSpeed = 0.0f;
  int collideWithFloor = 0;
  float floorCoefficient = 0.5f, floorHeight = 0.0f;
  int usePhysics = 0;
};
// Returns a script of its own; nothing reaches the output until the caller puts the result there.
WorldScript ParticleSystemValues(const WsParticleSystemValues& v);

struct WsElectricityValues {
  int colour[4] = {127, 127, 127, 127};
  int numberOfSegments = 8;
  uint32_t textureCRC = 0;
  int textureDeploy = 0;
  int alphaBlendMode = 0;
  float startWidth = 0.1f, middleWidth = 0.1f, endWidth = 0.1f;
  float arcWaveLength = 1.0f, arcAmplitude = 0.0f, arcTime = 1.0f, flicker = 0.0f;
  int extraAccuracy = 0;
  // These two close the run as hexadecimal words, and are written even when left at 0.
  uint32_t startNodeCRC = 0, endNodeCRC = 0;
};
WorldScript ElectricityValues(const WsElectricityValues& v);

struct WsSparkValues {
  int noofSparks = 16, sparkLength = 8;
  uint32_t textureCRC = 0;
  int textureDeploy = 0;
  int sparkColour[4] = {127, 127, 127, 127};
  int alphaBlendMode = 0;
  float releaseTime = 0.1f;
  int releaseNumber = 1;
  // In writing order: a positional initialiser has to give the variation before the speed, unlike
  // in WsParticleSystemValues.
  float speedVar = 0.0f, speed = 1.0f;
  float gravity[3] = {0.0f, -9.8f, 0.0f};
  float sparkLife = 1.0f, sparkLifeVar = 0.0f, sparkSize = 1.0f, initSparkSizeVar = 0.0f;
  int usePhysics = 0, constantSpread = 0;
  float releaseAngVarX = 0.0f, releaseAngVarY = 0.0f, minStartDistance = 0.0f, maxStartDistance = 0.0f;
  int useNodeVelocity = 0;
  float damping = 0.0f, sparkFade = 0.0f;
};
WorldScript SparkValues(const WsSparkValues& v);

/// The trail particle system's tuning: the particle values, then its own.
struct WsTrailParticleSystemValues {
  // Held by value, so the particle defaults apply here too: a fresh struct writes 16 for
  // noofParticles before its own trail values.
  WsParticleSystemValues particles;
  float trailLerp = 0.5f, trailWidth = 0.1f;
  uint32_t trailTextureCRC = 0;
  int trailTextureDeploy = 0;
};
WorldScript TrailParticleSystemValues(const WsTrailParticleSystemValues& v);

struct WsSingleTrailValues {
  int trailColour[4] = {127, 127, 127, 127};
  uint32_t textureCRC = 0;
  int textureDeploy = 0;
  float textureWrapU = 1.0f, textureWrapV = 1.0f;
  int trailAlphaBlend = 0;
  float trailWidth = 0.2f, trailWidthDelta = 0.0f, trailSectionTime = 0.1f, trailLife = 1.0f, trailFadeOut = 0.0f;
  // Both vectors start at zero, unlike gravity in the particle and spark structs, whose second
  // element starts at -9.8.
  float trailAcceleration[3] = {0, 0, 0}, trailRandomVelocity[3] = {0, 0, 0};
  int useNodeVelocity = 0;
};
WorldScript SingleTrailValues(const WsSingleTrailValues& v);

/// A decal system's record (after the advanced one).
struct DecalSystemRecordDesc {
  // The default of 60 equals maxDecals times maxVertsPerDecal, 10 by 6. The three are separate
  // fields, so changing one leaves the other two as they are.
  int maxVerts = 60, maxDecals = 10, maxMovingDecals = 0;
  uint32_t textureCRC = 0;
  int textureDeploy = 0;
  int minVertsPerDecal = 5, maxVertsPerDecal = 6;
  float zBias = 0.0f;
  int maxCameraFacingDecals = 0;
  int updatesPerSecond = 10;
  float facingAngle = 30.0f;  // degrees
  float distanceLimit = 0.0f;
  int replaceOldDecals = 1;
};
// Appends straight to out, unlike the Values functions, so the call has to come at the record's
// place in the output.
void WriteDecalSystemRecord(WorldScript& out, const DecalSystemRecordDesc& desc);

}  // namespace qftools
