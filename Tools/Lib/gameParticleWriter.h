// The tuning values of the game's standard particle effects, sprite and mesh, of their cover-area
// variants and of the advanced decal system, in their reading order, for the world-script writer (as
// a class record's values), and the private class records that hold them.
#pragma once
#include <stdint.h>

#include "worldScriptWriter.h"
#include "worldScriptWriterEffects.h"

namespace qftools {

/// The game's own block of the standard particle effects, after the engine's particle values.
struct WsQFParticleValues {
  float onFloorMotionSlowDown = 0.0f, onFloorRotationSlowDown = 0.0f;
  uint32_t loopingSoundAsset = 0, loopingSound = 0;  // a sound's asset and attribute CRCs
  float loopingSoundFadeOffTime = 0.5f;
  uint32_t emitSoundAsset = 0, emitSound = 0;
  float soundMinRange = 300.0f, soundMaxRange = 3000.0f;
  int attachParticlesToEffect = 0;
  float scale = 1.0f;
  uint32_t generationZoneCRC = 0;
  int generateOnEdgeOnly = 0, radialVelocity = 0, lockZoneToEffect = 0;
  uint32_t floorDecalSystemCRC = 0;
  int useAlphaThreshold = 0, alphaThreshold = 32, disableTranslucency = 0;
  float angularInertia = 1.0f;
  int drawAsDecals = 0;
  uint32_t intensityFlags = 0x00000004u;  // as written: the first flag (bReleaseRate) is 1, bAlpha 4
  float intensityChangeSpeed = 100.0f;
  int useColourVariation = 0;
  int baseColour[4] = {127, 127, 127, 127};
  int hsvVariation = 0;
  int colourVariation[4] = {127, 127, 127, 127};
  float hVariation = 0.0f, sVariation = 0.0f, vVariation = 0.0f;
  int faceDirectionOfTravel = 0, orbit = 0, orbitAtFixedRadius = 1;
};

/// The cover area of the cover-area effects.
struct WsCoverAreaValues {
  int coverType = 0;  // 0 bounding box, 1 bounding sphere, 2 box, 3 sphere
  float coverBox[3] = {100.0f, 100.0f, 100.0f};
  int coverBoxBaseOrigin = 0, coverBoxBasePlane = 0;
  float coverSphere = 100.0f;
  float coverSphereOffset[3] = {0.0f, 100.0f, 0.0f};
  uint32_t coverObjectCRC = 0;
};

struct WsDecalSystemAdvancedValues {
  uint32_t textureCRC = 0;
  int textureDeploy = 4;
  int numFrames = 0, frameSize = 0;
  float animSpeed = 0.0f;
  int animLoopStyle = 0;  // 0 clamp, 1 loop, 2 yoyo
  int numDecals = 32;
  float decalSize = 0.0f;
  int renderStyle = 0;  // 0 blend, 1 additive, 2 subtractive, 3 add then sub
  float pass2Offset[3] = {2.0f, 0.0f, 2.0f};
  int orientation = 0;  // 0 the node's, 1 random
  float hardAnimModifier = 2.0f, hardSizeModifier = 1.5f;
};

/// The classes' records: "QFDefaultParticleSystem", "Cover Area Sprite Effect",
/// "QFDefaultActorParticleSystem" (its model's actor CRC and deploy location after the particle
/// values) and "Decal System Advanced".
EntityClassRecordDesc QFParticleSystemClass(const WsParticleSystemValues& p, const WsQFParticleValues& q);
/// The standard effect's values alone, for the records of the classes derived from it.
WorldScript QFParticleSystemValues(const WsParticleSystemValues& p, const WsQFParticleValues& q);
EntityClassRecordDesc CoverAreaSpriteEffectClass(const WsParticleSystemValues& p, const WsQFParticleValues& q,
                                                 const WsCoverAreaValues& c);
EntityClassRecordDesc QFActorParticleSystemClass(const WsParticleSystemValues& p, uint32_t actorCRC, int actorDeploy,
                                                 int lockAlphaBlendMode, const WsQFParticleValues& q);
EntityClassRecordDesc DecalSystemAdvancedClass(const WsDecalSystemAdvancedValues& v);

}  // namespace qftools
