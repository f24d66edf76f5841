// The game's standard particle effect (see the header): fix-up, sound, save record, emission and
// motion; its foreground pass is in CQFDefaultParticleSystemRender.cpp.
#include "CQFDefaultParticleSystem.h"

#include <math.h>
#include <string.h>

#include "CFxSplineParticleSystem.h"
#include "Effects/CDecalSystemAdvanced.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/PowLookUpTables.h"
#include "Game/UtilSaveStream.h"
#include "Graphics.h"
#include "bKernel/debug.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "bSound/wave.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSoundContext.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeTrigger.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/TFAttachmentInfo.h"
#include "qexp_QFDefaultParticleSystem.h"

// Runs a particle effect from release to death, with its sounds, its save record and the placing
// of new particles inside a trigger zone. PostLoadFixup decides which of these are in use by
// setting callbacks; Update then drives the frame in order: intensity, sound, release timer, Emit,
// MoveParticles. Emit fills free slots, those with a life of zero or less, and passes new
// particles to the zone callback if one is set, which may replace position and velocity. The zone
// matrix is static and shared between instances, so it is good only within one Emit call.
#define QF_PARTICLE_COLOUR_TAG "File", 0, 0x1001

// --- Tuning ---
static const float QF_PI = 3.14159265f;
static const float QF_TWO_PI = 6.2831855f;
static const float QF_DEG_TO_RAD = 0.017453292f;
static const float QF_RAND_SCALE = 3.0518509e-05f;  // 1 / 32767
/// The shortest release interval the tuning may ask for: one release a frame at 60 Hz.
static const float QF_MIN_RELEASE_TIME = 1.0f / 60.0f;
/// Draws of a zone's edge point that come out shorter than this are drawn again.
static const float QF_ZONE_EDGE_MIN_SQ = 0.001f;
/// The most draws of a zone's edge point before a fixed axis is taken (a zone of radius 0 never gives
/// a point long enough).
static const int QF_ZONE_EDGE_TRIES = 16;
// The generation zone's trigger subtypes.
static const int QF_ZONE_BOX = 0, QF_ZONE_SPHERE = 1, QF_ZONE_BEAM = 3;

// Written by Emit for box and beam zones and read by ParticleAddedCallback. Another effect's
// emission overwrites it, so its contents must not be relied on later.
TBMatrix CQFDefaultParticleSystem::ms_mObject = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

namespace {

float Rand01() { return (float)bmVanillaRand() * QF_RAND_SCALE; }

/// The square root of a squared camera distance: a guess from the bit pattern, then one Newton step.
float CameraDistance(float x) {
  // The integer shift halves the exponent relative to 1.0. For x = 2 the guess is 1.5 and the step
  // gives about 1.4167 against a true 1.4142; x = 0 gives a tiny positive number, not a division
  // by zero.
  int bits;
  memcpy(&bits, &x, 4);
  bits = ((bits - 0x3F800000) >> 1) + 0x3F800000;
  float g;
  memcpy(&g, &bits, 4);
  return (x / g + g) * 0.5f;
}

/// v . M over the upper 3 x 3 (a direction).
void Turn(float* d, const float* v, const TBMatrix m) {
  // The three sums are finished before d is written, so d and v may be the same array, as in
  // Emit's second turn.
  const float x = v[0] * m[0][0] + v[1] * m[1][0] + v[2] * m[2][0];
  const float y = v[0] * m[0][1] + v[1] * m[1][1] + v[2] * m[2][1];
  const float z = v[0] * m[0][2] + v[1] * m[1][2] + v[2] * m[2][2];
  d[0] = x, d[1] = y, d[2] = z;
}

/// (x, y, z, 1) . M (a point).
void Place(float* d, const float* v, const TBMatrix m) {
  Turn(d, v, m);
  d[0] += m[3][0], d[1] += m[3][1], d[2] += m[3][2];
  d[3] = 1.0f;
}

float Length(const float* v) { return sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// A zero vector has no direction and stays zero, which avoids dividing by its length. Callers that
// need a non-zero result have to supply a direction first.
void ScaleTo(float* v, float len) {
  const float l = Length(v);
  const float k = l > 0.0f ? len / l : 0.0f;
  v[0] *= k, v[1] *= k, v[2] *= k;
}

}  // namespace

// --- Construction and fix-up -----------------------------------------------------------------------

CQFDefaultParticleSystem::CQFDefaultParticleSystem()
    : TGameNode<CFWorldNodeParticleSystem>("CQFDefaultParticleSystem", kGameFamilyEffect),
      m_pxEntityClass(nullptr),
      m_axColours(nullptr),
      m_pxLoopingSound(nullptr),
      m_fLoopingSoundVol(0.0f),
      m_boLocalPositions(0) {
  // A stand-by setting with no rate of change; PostLoadFixup sets it again from the tuning.
  m_xIntensity.Init(1.0f, 1.0f, 0.0f);
  // This matrix is a static of another class, so every construction writes the same quarter turn
  // about X into it again.
  bmVanillaMatXRotation(CFxSplineParticleSystem::ms_mOrient, 1.5707964f);
}

CQFDefaultParticleSystem::~CQFDefaultParticleSystem() {
  // Must be done here, because the callback that could otherwise stop the sound is cleared next.
  StopLoopingSound();
  // The effect base tells its owner of the deletion after this part of the object is gone.
  if (callback == SoundEffectsCallback) callback = nullptr;
  delete[] m_axColours;
  m_axColours = nullptr;
}

// The parameter block wins over the node's class when it is of the right type. The result is null
// when neither is, and the callers in this code test for that.
CECQFDefaultParticleSystem* CQFDefaultParticleSystem::Params() const {
  if (CECQFDefaultParticleSystem* p = dynamic_cast<CECQFDefaultParticleSystem*>(parmBlock.parameters)) return p;
  return m_pxEntityClass;
}

void CQFDefaultParticleSystem::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeParticleSystem::PostLoadFixup(world, passNumber);
  m_pxEntityClass = entityClass ? dynamic_cast<CECQFDefaultParticleSystem*>(entityClass) : nullptr;
  // The class pointer is refreshed on every pass, but the set-up below runs on the first pass
  // alone, and only for a node that has a class of this type.
  if (passNumber != fFirstFixupPassNumber || !m_pxEntityClass) return;
  CECQFDefaultParticleSystem* t = m_pxEntityClass;
  // Both save functions test this flag, so an effect without a looping sound neither writes nor
  // reads a record and the two stay in step.
  if (t->loopingSound.attributeCRC) nodeFlags.effectPoolSavedMember = 1;
  // One colour for each particle slot, under the same index. The array is made once, starts
  // zeroed, and belongs to this object until the destructor frees it.
  if (t->useColourVariation && !m_axColours && t->noofParticles > 0) {
    m_axColours = new (QF_PARTICLE_COLOUR_TAG) TFColour[t->noofParticles];
    if (m_axColours) memset(m_axColours, 0, sizeof(TFColour) * (size_t)t->noofParticles);
  }
  m_xIntensity.Init(1.0f, 1.0f, t->intensityChangeSpeed);
  if (t->loopingSound.attributeCRC) {
    callback = SoundEffectsCallback;
    callbackContext = this;
  }
  CFWorldNode* zone = t->generationZone.Node();
  if (!zone) return;
  // The subtype and the real class must agree, because ParticleAddedCallback branches on the
  // subtype and then casts to the matching class.
  const bool usable = zone->type == EFWORLDNODETYPE_TRIGGER &&
                      ((zone->subType == QF_ZONE_BOX && dynamic_cast<CFWorldNodeTriggerBox*>(zone)) ||
                       (zone->subType == QF_ZONE_SPHERE && dynamic_cast<CFWorldNodeTriggerSphere*>(zone)) ||
                       (zone->subType == QF_ZONE_BEAM && dynamic_cast<CFWorldNodeTriggerBeam*>(zone)));
  if (usable) {
    // Emit compares this pointer with the static callback to tell whether a zone is in use, so
    // setting it also switches on the zone matrix.
    addParticleCallback = ParticleAddedCallbackStatic;
    addParticleCallbackContext = this;
    SetPollingFlags(FWORLDPOLLFLAG_VISIBLETHISFRAME, FWORLDPOLLFLAG_VISIBLETHISFRAME | FWORLDPOLLFLAG_TESTVISIBILITY);
  } else {
    // The reference is cleared in the tuning itself, so it is gone for whatever else uses the same
    // tuning.
    t->generationZone.nodePtr = nullptr;
  }
}

// --- Sound ------------------------------------------------------------------------------------------

static CSFXManager* LevelSounds() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level ? level->m_pxSFXManager : nullptr;
}

// The pointer is cleared even when there is no level or sound manager left to ask, so a stale
// sound is not touched later.
void CQFDefaultParticleSystem::StopLoopingSound() {
  if (!m_pxLoopingSound) return;
  if (CSFXManager* sfx = LevelSounds()) sfx->StopSound(m_pxLoopingSound);
  m_pxLoopingSound = nullptr;
}

void CQFDefaultParticleSystem::SoundEffectsCallback(CFWorldNodeEffect*, void* context, EFEffectCallbackReason reason) {
  CQFDefaultParticleSystem* self = (CQFDefaultParticleSystem*)context;
  if (!self || !self->m_pxLoopingSound) return;
  const CECQFDefaultParticleSystem* t = self->Params();
  if (reason == EFEFFECTCALLBACKREASON_SHUTDOWN) {
    // With a fade time set the sound is left running here, and UpdateSound lowers it over the
    // following frames. Finish and deletion stop it at once, as no more updates can be counted on.
    if (!t || t->loopingSoundFadeOffTime <= 0.0f) self->StopLoopingSound();
  } else if (reason == EFEFFECTCALLBACKREASON_FINISH || reason == EFEFFECTCALLBACKREASON_DELETED) {
    self->StopLoopingSound();
  }
}

void CQFDefaultParticleSystem::SectorUnloaded() { StopLoopingSound(); }

void CQFDefaultParticleSystem::UpdateSound(const CECQFDefaultParticleSystem* t, float dt) {
  // While shutting down, range no longer matters: the sound just fades in a straight line from
  // 255. With a fade time of 2 seconds a 60 Hz frame takes off about 2.1, so it ends after about
  // 120 frames.
  if (Flag(FEFFECTFLAG_SHUTTINGDOWN)) {
    if (!m_pxLoopingSound) return;
    if (t->loopingSoundFadeOffTime > 0.0f)
      m_fLoopingSoundVol -= dt * 255.0f / t->loopingSoundFadeOffTime;
    else
      m_fLoopingSoundVol = 0.0f;
    if (m_fLoopingSoundVol > 0.0f)
      m_pxLoopingSound->SetVolume((int)m_fLoopingSoundVol);
    else
      StopLoopingSound();
    return;
  }
  if (!t->loopingSound.attributeCRC || !transform) return;
  const float* p = transform->position;
  const float d[3] = {p[0] - bSoundListenerPosition[0], p[1] - bSoundListenerPosition[1], p[2] - bSoundListenerPosition[2]};
  const float distSq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  // Squared distances are compared to save a square root. Leaving the range stops the sound
  // outright, and coming back into it starts a new one at full volume.
  if (distSq < t->soundMaxRange * t->soundMaxRange) {
    if (!m_pxLoopingSound) {
      if (CSFXManager* sfx = LevelSounds()) {
        m_pxLoopingSound = sfx->PlayPositionalRangeSound(t->loopingSound.attributeCRC, 255, 1, t->soundMinRange,
                                                         t->soundMaxRange, transform, transform->position, 1, 0, 0,
                                                         0xFFFFFFFFu, 0.0f);
        m_fLoopingSoundVol = 255.0f;
      }
    } else if (!m_pxLoopingSound->soundFlags.playing) {
      // The handle is kept and the same sound is started again, unlike the branch below, which
      // gives it up.
      m_pxLoopingSound->Start();
    } else if (!m_pxLoopingSound->soundFlags.keyedOn) {
      StopLoopingSound();  // started afresh next frame
    }
  } else {
    StopLoopingSound();
  }
}

// --- Save record ------------------------------------------------------------------------------------

int CQFDefaultParticleSystem::UserFunction1(void*) {
  // The record is a single int. UserFunction2 reads it under the same flag, and the two must keep
  // the same size and order or later records would be read out of place.
  if (!nodeFlags.effectPoolSavedMember || !g_ppSaveDataPos) return 0;
  const int playing = m_pxLoopingSound && m_pxLoopingSound->soundFlags.playing ? 1 : 0;
  UtilWriteInt(g_ppSaveDataPos, playing);
  return 0;
}

int CQFDefaultParticleSystem::UserFunction2(void*) {
  if (!nodeFlags.effectPoolSavedMember || !g_ppSaveDataPos) return 0;
  // Checks for the 4 bytes of that int first; on a short record the sound is left as it is.
  if (!UtilSaveDataFits(g_ppSaveDataPos, 4, true)) {
    bkPrintf("CQFDefaultParticleSystem: *** WARNING node 0x%08x: its save record is cut short; not read\n", crc);
    return 0;
  }
  int playing = 0;
  UtilReadInt(g_ppSaveDataPos, &playing);
  // Only the stopping case needs action: if the sound was playing when saved, UpdateSound starts
  // it again as soon as the listener is in range.
  if (!playing && m_pxLoopingSound && m_pxLoopingSound->soundFlags.playing) StopLoopingSound();
  return 0;
}

int CQFDefaultParticleSystem::UserFunction4(void* parms) {
  // Sets only the aim, with null counting as 0; Update advances the intensity itself on later
  // frames.
  m_xIntensity.m_valueAim = parms ? *(const float*)parms : 0.0f;
  return 1;
}

// --- Emission ----------------------------------------------------------------------------------------

void CQFDefaultParticleSystem::SetParticleStartPosition(_TFParticle* p, float t) {
  const CECQFDefaultParticleSystem* s = Params();
  float pos[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // With local positions, or without a transform, particles start at the origin. Otherwise the
  // start is spread along the path moved since the last frame: four particles get t = 1, 0.75,
  // 0.5, 0.25. constantSpread keeps them all at the present position.
  if (!m_boLocalPositions && transform) {
    const float* now = transform->position;
    if (s && s->constantSpread)
      memcpy(pos, now, 3 * sizeof(float));
    else
      bmVanillaVectorCombine(pos, now, t, previousPosition, 1.0f - t);
  }
  memcpy(p->position, pos, 3 * sizeof(float));
  p->position[3] = 1.0f;
}

void CQFDefaultParticleSystem::Emit(const CECQFDefaultParticleSystem* t, const float* emitter) {
  // Whole releases due, rounded up, are paid back so that the delay ends at zero or just above.
  // With a release time of 0.1 and a delay of -0.25, n is 3, the delay becomes 0.05, and two
  // particles a release make c = 6. Update checks the release time before this division.
  const float n = ceilf(-releaseDelay / t->releaseTime);
  releaseDelay += n * t->releaseTime;
  float c = n * (float)t->releaseNumber;
  const float c0 = c;
  TBMatrix O;
  static const float kIdentityQuat[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  bmVanillaQuatToMatrix(O, transform ? transform->orientation : kIdentityQuat);
  int soundPending = t->emitSound.attributeCRC != 0;
  // Half the spread in radians: dividing by 360 and not 180 does the halving, so a spread of 90
  // degrees gives 45 either side.
  const float hx = t->releaseAngleVarX * QF_PI / 360.0f, hy = t->releaseAngleVarY * QF_PI / 360.0f;
  float ax = -hx, ay = -hy;
  float D = t->minStartDistance * t->scale;
  // The zone's matrix for this frame's placements.
  CFWorldNode* zone = addParticleCallback == ParticleAddedCallbackStatic ? t->generationZone.Node() : nullptr;
  // A sphere looks the same however it is turned, so its centre is enough and no matrix is
  // fetched. Locking the zone to the effect uses the effect's transform in place of the zone's.
  if (zone && zone->subType != QF_ZONE_SPHERE) {
    CFTransform* Z = t->lockZoneToEffect ? transform : zone->transform;
    if (Z)
      Z->GetMatrix(ms_mObject);
    else
      bmVanillaMatTranslate(ms_mObject, 0.0f, 0.0f, 0.0f);
    // The beam uses this matrix for turning alone; its start point is added separately at the end
    // of ParticleAddedCallback.
    if (zone->subType == QF_ZONE_BEAM) ms_mObject[3][0] = ms_mObject[3][1] = ms_mObject[3][2] = 0.0f, ms_mObject[3][3] = 1.0f;
  }
  const float intensity = m_xIntensity.m_value;
  // Only free slots are filled. If there are too few, the remainder of c is lost and not carried
  // to the next frame.
  for (int i = 0; i < noofParticles && c > 0.05f; ++i) {
    _TFParticle* p = &particles[i];
    if (p->life > 0.0f) continue;
    // The emission sound plays once for a whole call, and not at all if no slot is free.
    if (soundPending) {
      soundPending = 0;
      if (CSFXManager* sfx = LevelSounds())
        sfx->PlayPositionalRangeSound(t->emitSound.attributeCRC, 255, 0, t->soundMinRange, t->soundMaxRange, transform,
                                      transform ? transform->position : nullptr, 0, 0, 0, 0xFFFFFFFFu, 0.0f);
    }
    if (t->maxStartDistance > t->minStartDistance)
      D = (t->minStartDistance + Rand01() * (t->maxStartDistance - t->minStartDistance)) * t->scale;
    p->flags |= FPARTICLEFLAG_NEWPARTICLE;
    if (t->useColourVariation && m_axColours)
      UtilColourVariation(const_cast<_TFEColourVariationPSD*>(&t->colourVariation), &m_axColours[i]);
    SetParticleStartPosition(p, c / c0);
    // The frame count is a divisor here, which is why Update has it checked before emission.
    p->firstTexFrame = t->randomFirstFrame ? (signed char)(bmVanillaRand() % t->textureFrames) : 0;
    p->texFrame = p->firstTexFrame;
    p->angle = (t->initialRotation + Rand01() * t->initialRotationVariation) * QF_DEG_TO_RAD;
    p->life = p->startLife = t->particleLife + Rand01() * t->particleLifeVariation;
    if (t->rotationSpeed != 0.0f || t->rotationSpeedVariation != 0.0f) {
      float w = (Rand01() - 0.5f) * t->rotationSpeedVariation + t->rotationSpeed;
      // Keeps slow spins at least at the minimum; a spin of exactly 0 takes the negative side.
      if (fabsf(w) < t->minimumRotationSpeed) w = w > 0.0f ? t->minimumRotationSpeed : -t->minimumRotationSpeed;
      // The tuning gives turns over a lifetime, so 2 turns over 4 seconds become pi radians a
      // second. The life must therefore be drawn first.
      p->deltaAngle = w * QF_TWO_PI / p->life;
      if (t->intensityFlags.bRotationSpeed) p->deltaAngle *= intensity;
    } else {
      p->deltaAngle = 0.0f;
    }
    p->size = t->initialSize * 0.5f + Rand01() * t->initialSizeVariation;
    p->deltaSize = t->sizeDelta * 0.5f + Rand01() * t->initialSizeVariation / p->life;
    p->size *= t->scale;
    p->deltaSize *= t->scale;
    TBMatrix A;
    // A fixed fan in place of random angles: 90 degrees over four particles gives -45, -22.5, 0
    // and 22.5. Stopping one step before the upper edge keeps a full circle from doubling its
    // first direction.
    if (t->constantSpread) {
      bmVanillaMatXYRotation(A, ax, ay);
      ax += 2.0f * hx / c0, ay += 2.0f * hy / c0;
    } else {
      const float rx = (Rand01() - 0.5f) * t->releaseAngleVarX * QF_TWO_PI / 360.0f;
      const float ry = (Rand01() - 0.5f) * t->releaseAngleVarY * QF_TWO_PI / 360.0f;
      bmVanillaMatXYRotation(A, rx, ry);
    }
    if (t->attachParticlesToEffect) {
      memcpy(p->position, emitter, 3 * sizeof(float));
      p->position[3] = 1.0f;
      p->velocityPerSecond[0] = p->velocityPerSecond[1] = p->velocityPerSecond[2] = 0.0f;
      p->velocityPerSecond[3] = 1.0f;
    } else {
      static const float kForward[3] = {0.0f, 0.0f, 1.0f};
      float e[3];
      Turn(e, kForward, A);
      // Tilts within the spread first and then by the effect's orientation, so the cone follows
      // the way the effect faces.
      Turn(e, e, O);
      for (int k = 0; k < 3; ++k) p->position[k] += e[k] * D;
      const float v = (t->speed + Rand01() * t->speedVariation) * t->scale;
      for (int k = 0; k < 3; ++k) p->velocityPerSecond[k] = e[k] * v;
      p->velocityPerSecond[3] = 1.0f;
      if (t->useNodeVelocity) {
        CFTransform* moving = nullptr;
        CFWorldNode* parent = attachmentInfo ? attachmentInfo->attachParent : nullptr;
        // The parent's movement is preferred over the effect's own. The moving flag must be tested
        // first, since the cast further down holds only for a moving transform; the 60 turns a
        // velocity per 60th into one per second.
        if (parent && parent->transform && parent->transform->flags.moving)
          moving = parent->transform;
        else if (transform && transform->flags.moving)
          moving = transform;
        if (moving)
          for (int k = 0; k < 3; ++k) p->velocityPerSecond[k] += 60.0f * ((CFMovingTransform*)moving)->velocityPer60th[k];
      }
    }
    p->simParticle = simSystem ? bcParticleSystemEmitManual(simSystem, p->life) : nullptr;
    if (p->simParticle) {
      memcpy(p->simParticle->position, p->position, sizeof(TBVector));
      memcpy(p->simParticle->lastPosition, p->position, sizeof(TBVector));
      memcpy(p->simParticle->velocity, p->velocityPerSecond, sizeof(TBVector));
    }
    // Comes after position and velocity are written, because the zone placement replaces the
    // position and, with radialVelocity, the velocity too.
    if (addParticleCallback) addParticleCallback(this, p, addParticleCallbackContext);
    c -= 1.0f;
  }
}

void CQFDefaultParticleSystem::ParticleAddedCallbackStatic(CFWorldNodeParticleSystem*, _TFParticle* p, void* context) {
  if (context) ((CQFDefaultParticleSystem*)context)->ParticleAddedCallback(p);
}

void CQFDefaultParticleSystem::ParticleAddedCallback(_TFParticle* p) {
  const CECQFDefaultParticleSystem* t = Params();
  CFWorldNode* zone = t ? t->generationZone.Node() : nullptr;
  if (!zone) return;
  // Must choose the same transform as Emit did for the matrix, or the origin and the turn would
  // come from different places.
  CFTransform* Z = t->lockZoneToEffect ? transform : zone->transform;
  const float origin[3] = {Z ? Z->position[0] : 0.0f, Z ? Z->position[1] : 0.0f, Z ? Z->position[2] : 0.0f};
  if (zone->subType == QF_ZONE_BOX) {
    const CFWorldNodeTriggerBox* box = dynamic_cast<CFWorldNodeTriggerBox*>(zone);
    if (!box) return;
    float q[4];
    // A point is drawn in the box's own axes: from -2 to 4 a draw of 0.5 gives 1. The matrix then
    // turns and moves it, so the origin is not added for a box.
    q[0] = box->xMin + Rand01() * (box->xMax - box->xMin);
    q[1] = box->yMin + Rand01() * (box->yMax - box->yMin);
    q[2] = box->zMin + Rand01() * (box->zMax - box->zMin);
    q[3] = 1.0f;
    Place(p->position, q, ms_mObject);
  } else if (zone->subType == QF_ZONE_SPHERE) {
    const CFWorldNodeTriggerSphere* sphere = dynamic_cast<CFWorldNodeTriggerSphere*>(zone);
    if (!sphere) return;
    const float R = sphere->radius;
    float v[3];
    if (t->generateOnEdgeOnly) {
      int tries = 0;
      // Draws a direction and stretches it to the radius. Very short draws are refused because
      // their direction is poor; the try count ends the loop when no draw can be long enough, and
      // the Y axis is taken instead.
      do {
        for (float& x : v) x = bmVanillaRandfSigned() * R;
      } while (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] < QF_ZONE_EDGE_MIN_SQ && ++tries < QF_ZONE_EDGE_TRIES);
      if (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] < QF_ZONE_EDGE_MIN_SQ) v[0] = v[2] = 0.0f, v[1] = 1.0f;
      ScaleTo(v, R);
    } else {
      // Draws from the enclosing cube until a point lies inside the sphere, which fills the volume
      // evenly. Radius 0 ends at once, since 0 is not greater than 0.
      do {
        for (float& x : v) x = bmVanillaRandfSigned() * R;
      } while (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] > R * R);
    }
    if (t->radialVelocity) {
      // The offset from the centre gives the direction outwards, so this has to use v before the
      // origin is added. A particle exactly at the centre gets no velocity.
      float vel[3] = {v[0], v[1], v[2]};
      ScaleTo(vel, t->speed + Rand01() * t->speedVariation);
      memcpy(p->velocityPerSecond, vel, sizeof vel);
    }
    for (int k = 0; k < 3; ++k) p->position[k] = origin[k] + v[k];
    p->position[3] = 1.0f;
  } else if (zone->subType == QF_ZONE_BEAM) {
    const CFWorldNodeTriggerBeam* beam = dynamic_cast<CFWorldNodeTriggerBeam*>(zone);
    if (!beam) return;
    float b[4];
    Turn(b, beam->vector, ms_mObject);
    ScaleTo(b, 1.0f);
    b[3] = 1.0f;
    float quat[4];
    // Builds a rotation that takes the Y axis onto the beam. The point can then be drawn simply,
    // as a disc in X and Z with the height along Y.
    bmVanillaYDirectionToQuat(quat, b, 0.0f);
    TBMatrix M;
    bmVanillaQuatToMatrix(M, quat);
    const float Rb = beam->radius;
    float o[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (t->generateOnEdgeOnly) {
      int tries = 0;
      do {
        o[0] = bmVanillaRandfSigned() * Rb;
        o[2] = bmVanillaRandfSigned() * Rb;
      } while (o[0] * o[0] + o[2] * o[2] < QF_ZONE_EDGE_MIN_SQ && ++tries < QF_ZONE_EDGE_TRIES);
      if (o[0] * o[0] + o[2] * o[2] < QF_ZONE_EDGE_MIN_SQ) o[0] = 1.0f, o[2] = 0.0f;
      // The height in o[1] is still 0 here, so only the disc offset is stretched to the radius.
      // Setting the height before this line would pull the point off the beam's surface.
      ScaleTo(o, Rb);
    } else {
      do {
        o[0] = bmVanillaRandfSigned() * Rb;
        o[2] = bmVanillaRandfSigned() * Rb;
      } while (o[0] * o[0] + o[2] * o[2] > Rb * Rb);
    }
    // Anywhere from the beam's start to its full length.
    o[1] = Rand01() * Length(beam->vector);
    o[3] = 1.0f;
    Place(p->position, o, M);
    if (t->radialVelocity) {
      // The height is dropped so that the velocity points straight out from the beam's axis and
      // not away from its start.
      const float flat[3] = {o[0], 0.0f, o[2]};
      float vel[3];
      Turn(vel, flat, M);
      ScaleTo(vel, t->speed + Rand01() * t->speedVariation);
      memcpy(p->velocityPerSecond, vel, sizeof vel);
    }
    for (int k = 0; k < 3; ++k) p->position[k] += origin[k];
  }
}

// --- Motion ---------------------------------------------------------------------------------------

int CQFDefaultParticleSystem::CheckForFloorCollision(_TFParticle* p) {
  const CECQFDefaultParticleSystem* t = Params();
  if (!t || !t->collideWithFloor) return 0;
  // The floor lies at a height relative to the effect and moves with it; without a transform it is
  // relative to zero.
  const float floorY = (transform ? transform->position[1] : 0.0f) + t->floorHeight;
  return p->position[1] < floorY;
}

void CQFDefaultParticleSystem::ReactToFloorCollision(_TFParticle* p) {
  const CECQFDefaultParticleSystem* t = Params();
  if (!t) return;
  p->position[1] = (transform ? transform->position[1] : 0.0f) + t->floorHeight;
  if (CDecalSystemAdvanced* decals = dynamic_cast<CDecalSystemAdvanced*>(t->collideWithFloorDecalSystem.Node())) {
    static const float kUp[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    decals->AddDecal(p->position, kUp, 0, 0, 0.0f, 1);
    // The particle turns into a decal: a negative life frees its slot for a later emission, and
    // the bounce below is skipped.
    p->life = -1.0f;
    return;
  }
  float* v = p->velocityPerSecond;
  // Only a falling particle bounces, and only a bounce notifies the owner. At a coefficient of 0.5
  // a fall of 4 becomes a rise of 2.
  if (v[1] < 0.0f) {
    v[1] = -v[1] * t->floorCoefficient;
    Notify(EFEFFECTCALLBACKREASON_START);
  }
  if (t->onFloorMotionSlowDown != 0.0f) {
    // Taken off once for each contact: at 0.25 a sideways speed of 4 becomes 3.
    v[0] -= v[0] * t->onFloorMotionSlowDown;
    v[2] -= v[2] * t->onFloorMotionSlowDown;
  }
  if (t->onFloorRotationSlowDown != 0.0f) p->deltaAngle -= p->deltaAngle * t->onFloorRotationSlowDown;
}

void CQFDefaultParticleSystem::MoveParticles(const CECQFDefaultParticleSystem* t, const float* emitter, float k, int* live) {
  const float dt = CFSystem::deltaTSeconds;
  // The simulation owns the motion here: positions are copied from it, while spin, size and life
  // are still advanced in this loop. Gravity, damping, orbit and floor are not applied.
  if (simSystem) {
    for (int i = 0; i < noofParticles; ++i) {
      _TFParticle* p = &particles[i];
      if (p->life <= 0.0f) continue;
      ++*live;
      p->angle += p->deltaAngle * dt;
      p->deltaAngle *= k;
      p->size += p->deltaSize * dt;
      p->life -= dt;
      if (p->simParticle) {
        memcpy(p->position, p->simParticle->position, 3 * sizeof(float));
        p->position[3] = 1.0f;
      }
    }
    return;
  }
  if (particleFlags & FPARTICLESYSTEMFLAG_MANUALUPDATE) return;
  // The share of speed kept this frame: a damping of 3 at 60 Hz keeps 0.95.
  const float q = 1.0f - t->damping * dt;
  float up[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  if (t->orbit && transform) bmVanillaQuatToUpVector(up, transform->orientation);
  for (int i = 0; i < noofParticles; ++i) {
    _TFParticle* p = &particles[i];
    if (p->life <= 0.0f) continue;
    ++*live;
    float* v = p->velocityPerSecond;
    float R = 0.0f;
    if (t->orbit) {
      const float speed = Length(v);
      const float rel[3] = {p->position[0] - emitter[0], p->position[1] - emitter[1], p->position[2] - emitter[2]};
      // Cross product of the offset from the emitter with the up axis, which points along the
      // circle round that axis. An offset of (2, 0, 0) with up (0, 1, 0) gives (0, 0, 2), then
      // scaled to the old speed, so only the direction changes.
      v[0] = rel[1] * up[2] - rel[2] * up[1];
      v[1] = rel[2] * up[0] - rel[0] * up[2];
      v[2] = rel[0] * up[1] - rel[1] * up[0];
      ScaleTo(v, speed);
      // Measured before the step, as the step itself changes the distance.
      if (t->orbitAtFixedRadius) R = Length(rel);
    }
    if (t->attachParticlesToEffect) {
      memcpy(p->position, emitter, 3 * sizeof(float));
    } else {
      if (t->applyGravity)
        for (int c = 0; c < 3; ++c) v[c] += t->gravity[c] * (dt * t->scale);
      for (int c = 0; c < 3; ++c) v[c] *= q;
      for (int c = 0; c < 3; ++c) p->position[c] += v[c] * dt;
    }
    // A straight step along the circle ends outside it, so the particle is pulled back along its
    // line to the emitter. From radius 3, a sideways step of 4 lands 5 away and is brought back to
    // 3.
    if (t->orbit && t->orbitAtFixedRadius) {
      float out[3] = {emitter[0] - p->position[0], emitter[1] - p->position[1], emitter[2] - p->position[2]};
      ScaleTo(out, R);
      for (int c = 0; c < 3; ++c) p->position[c] = emitter[c] - out[c];
    }
    // Tested after the move so that the particle is not left below the floor when the frame is
    // drawn.
    if (CheckForFloorCollision(p)) ReactToFloorCollision(p);
    p->angle += p->deltaAngle * dt;
    p->deltaAngle *= k;
    p->size += p->deltaSize * dt;
    p->life -= dt;
  }
}

void CQFDefaultParticleSystem::Update() {
  CECQFDefaultParticleSystem* t = Params();
  if (!particles || !t) {
    CFWorldNodeEffect::Update();
    return;
  }
  // Values the emission divides by or indexes with, brought into range (logged) should a blend of
  // parameter blocks have taken them out of it since the fix-up.
  if (!(t->releaseTime >= QF_MIN_RELEASE_TIME) || t->textureFrames < 1 || t->textureFrames > 16 ||
      !particleUVs[t->textureFrames])
    CheckTuning(t, crc);
  const float dt = CFSystem::deltaTSeconds;
  // Spin kept over this frame, independent of frame rate: an inertia of 0.9 over two 60ths gives
  // 0.81.
  const float k = HomerPow(t->angularInertia, CFSystem::deltaT60ths);
  m_xIntensity.Update(dt);
  float emitter[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (transform) memcpy(emitter, transform->position, 3 * sizeof(float));
  const float d = transform ? CameraDistance(transform->GetCameraSquaredDist()) : 0.0f;
  float f;
  // Full rate up to the start of the band, none beyond its end, and a straight fade between: from
  // 10 to 30, a camera 25 away gives 0.25. Without a transform the distance is 0.
  if (d < t->spawnFalloffStart)
    f = 1.0f;
  else if (d > t->spawnFalloffEnd)
    f = 0.0f;
  else if (t->spawnFalloffEnd > t->spawnFalloffStart)
    f = (t->spawnFalloffEnd - d) / (t->spawnFalloffEnd - t->spawnFalloffStart);
  else
    f = 1.0f;  // an empty fall-off band: full rate up to its end
  if (t->intensityFlags.bReleaseRate) f *= m_xIntensity.m_value;

  // Runs during shutdown as well, since that is when the fade-out is carried through.
  UpdateSound(t, dt);
  if (Flag(FEFFECTFLAG_SHUTTINGDOWN))
    releaseDelay = 0.0f;
  else
    releaseDelay -= dt * f;
  if (releaseDelay < 0.0f) Emit(t, emitter);

  int live = 0;
  // Follows emission, so new particles take their first step in the frame they are made.
  MoveParticles(t, emitter, k, &live);
  // Particles are counted before their life is reduced, so the effect ends one frame after the
  // last has died.
  if (Flag(FEFFECTFLAG_SHUTTINGDOWN) && !live) SetFlag(FEFFECTFLAG_FINISHED, 1);
  // Saved only after Emit, which needs the old value to spread new particles along the path.
  memcpy(previousPosition, emitter, sizeof previousPosition);
  CFWorldNodeEffect::Update();
}
