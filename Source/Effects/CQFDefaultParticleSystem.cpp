// The game's standard particle effect (see the header).
#include "CQFDefaultParticleSystem.h"

#include <math.h>
#include <string.h>

#include "EffectStandIns.h"
#include "Effects/CDecalSystemAdvanced.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "Game/PowLookUpTables.h"
#include "Game/UtilSaveStream.h"
#include "Graphics.h"
#include "bDisplay/display.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "bKernel/debug.h"
#include "bKernel/timer.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "bSound/wave.h"
#include "feCore/CFCamera.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSoundContext.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CECBaseRenderStateBlock.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeTrigger.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/TFAttachmentInfo.h"
#include "qexp_QFDefaultParticleSystem.h"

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
/// Vertices staged in the locked cache before each copy to the vertex buffer.
static const int QF_STAGE_BLOCK = 256;
// The generation zone's trigger subtypes.
static const int QF_ZONE_BOX = 0, QF_ZONE_SPHERE = 1, QF_ZONE_BEAM = 3;

TBMatrix CQFDefaultParticleSystem::ms_mObject = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

namespace {

float Rand01() { return (float)bmVanillaRand() * QF_RAND_SCALE; }

/// The square root of a squared camera distance: a guess from the bit pattern, then one Newton step.
float CameraDistance(float x) {
  int bits;
  memcpy(&bits, &x, 4);
  bits = ((bits - 0x3F800000) >> 1) + 0x3F800000;
  float g;
  memcpy(&g, &bits, 4);
  return (x / g + g) * 0.5f;
}

/// v . M over the upper 3 x 3 (a direction).
void Turn(float* d, const float* v, const TBMatrix m) {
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

void ScaleTo(float* v, float len) {
  const float l = Length(v);
  const float k = l > 0.0f ? len / l : 0.0f;
  v[0] *= k, v[1] *= k, v[2] *= k;
}

/// Vertices assembled in the locked cache and copied to the vertex buffer in blocks (straight into
/// the buffer when there is no locked cache).
class StagedVerts {
 public:
  explicit StagedVerts(_TBPrimVertex* dest) : m_dest(dest) {
    m_stage = (bLockedCache && QF_STAGE_BLOCK * (int)sizeof(_TBPrimVertex) <= 16 * 1024) ? (_TBPrimVertex*)bLockedCache : nullptr;
  }
  _TBPrimVertex* Next4() {
    if (!m_stage) {
      _TBPrimVertex* v = &m_dest[m_written];
      m_written += 4;
      return v;
    }
    if (m_staged + 4 > QF_STAGE_BLOCK) Flush();
    _TBPrimVertex* v = &m_stage[m_staged];
    m_staged += 4;
    return v;
  }
  void Flush() {
    if (!m_stage || !m_staged) return;
    bkSRAMReadToMemory(m_dest + m_written, m_stage, (unsigned int)(m_staged * sizeof(_TBPrimVertex)));
    bkSRAMWait();
    m_written += m_staged;
    m_staged = 0;
  }
  int Count() const { return m_written + m_staged; }

 private:
  _TBPrimVertex* m_dest;
  _TBPrimVertex* m_stage;
  int m_written = 0;
  int m_staged = 0;
};

}  // namespace

// --- Construction and fix-up -----------------------------------------------------------------------

CQFDefaultParticleSystem::CQFDefaultParticleSystem()
    : TGameNodeStandIn<CFWorldNodeParticleSystem>("CQFDefaultParticleSystem", kGameFamilyEffect),
      m_pxEntityClass(nullptr),
      m_axColours(nullptr),
      m_pxLoopingSound(nullptr),
      m_fLoopingSoundVol(0.0f),
      m_boLocalPositions(0) {
  m_xIntensity.Init(1.0f, 1.0f, 0.0f);
  bmVanillaMatXRotation(CFxSplineParticleSystem::ms_mOrient, 1.5707964f);
}

CQFDefaultParticleSystem::~CQFDefaultParticleSystem() {
  StopLoopingSound();
  // The effect base tells its owner of the deletion after this part of the object is gone.
  if (callback == SoundEffectsCallback) callback = nullptr;
  delete[] m_axColours;
  m_axColours = nullptr;
}

CECQFDefaultParticleSystem* CQFDefaultParticleSystem::Params() const {
  if (CECQFDefaultParticleSystem* p = dynamic_cast<CECQFDefaultParticleSystem*>(parmBlock.parameters)) return p;
  return m_pxEntityClass;
}

void CQFDefaultParticleSystem::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeParticleSystem::PostLoadFixup(world, passNumber);
  m_pxEntityClass = entityClass ? dynamic_cast<CECQFDefaultParticleSystem*>(entityClass) : nullptr;
  if (passNumber != fFirstFixupPassNumber || !m_pxEntityClass) return;
  CECQFDefaultParticleSystem* t = m_pxEntityClass;
  if (t->loopingSound.attributeCRC) nodeFlags.effectPoolSavedMember = 1;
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
  const bool usable = zone->type == EFWORLDNODETYPE_TRIGGER &&
                      ((zone->subType == QF_ZONE_BOX && dynamic_cast<CFWorldNodeTriggerBox*>(zone)) ||
                       (zone->subType == QF_ZONE_SPHERE && dynamic_cast<CFWorldNodeTriggerSphere*>(zone)) ||
                       (zone->subType == QF_ZONE_BEAM && dynamic_cast<CFWorldNodeTriggerBeam*>(zone)));
  if (usable) {
    addParticleCallback = ParticleAddedCallbackStatic;
    addParticleCallbackContext = this;
    SetPollingFlags(FWORLDPOLLFLAG_VISIBLETHISFRAME, FWORLDPOLLFLAG_VISIBLETHISFRAME | FWORLDPOLLFLAG_TESTVISIBILITY);
  } else {
    t->generationZone.nodePtr = nullptr;
  }
}

// --- Sound ------------------------------------------------------------------------------------------

static CSFXManager* LevelSounds() {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  return level ? level->m_pxSFXManager : nullptr;
}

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
    if (!t || t->loopingSoundFadeOffTime <= 0.0f) self->StopLoopingSound();
  } else if (reason == EFEFFECTCALLBACKREASON_FINISH || reason == EFEFFECTCALLBACKREASON_DELETED) {
    self->StopLoopingSound();
  }
}

void CQFDefaultParticleSystem::SectorUnloaded() { StopLoopingSound(); }

void CQFDefaultParticleSystem::UpdateSound(const CECQFDefaultParticleSystem* t, float dt) {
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
  if (distSq < t->soundMaxRange * t->soundMaxRange) {
    if (!m_pxLoopingSound) {
      if (CSFXManager* sfx = LevelSounds()) {
        m_pxLoopingSound = sfx->PlayPositionalRangeSound(t->loopingSound.attributeCRC, 255, 1, t->soundMinRange,
                                                         t->soundMaxRange, transform, transform->position, 1, 0, 0,
                                                         0xFFFFFFFFu, 0.0f);
        m_fLoopingSoundVol = 255.0f;
      }
    } else if (!m_pxLoopingSound->soundFlags.playing) {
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
  if (!nodeFlags.effectPoolSavedMember || !g_ppSaveDataPos) return 0;
  const int playing = m_pxLoopingSound && m_pxLoopingSound->soundFlags.playing ? 1 : 0;
  UtilWriteInt(g_ppSaveDataPos, playing);
  return 0;
}

int CQFDefaultParticleSystem::UserFunction2(void*) {
  if (!nodeFlags.effectPoolSavedMember || !g_ppSaveDataPos) return 0;
  if (!UtilSaveDataFits(g_ppSaveDataPos, 4, true)) {
    bkPrintf("CQFDefaultParticleSystem: *** WARNING node 0x%08x: its save record is cut short; not read\n", crc);
    return 0;
  }
  int playing = 0;
  UtilReadInt(g_ppSaveDataPos, &playing);
  if (!playing && m_pxLoopingSound && m_pxLoopingSound->soundFlags.playing) StopLoopingSound();
  return 0;
}

int CQFDefaultParticleSystem::UserFunction4(void* parms) {
  m_xIntensity.m_valueAim = parms ? *(const float*)parms : 0.0f;
  return 1;
}

// --- Emission ----------------------------------------------------------------------------------------

void CQFDefaultParticleSystem::SetParticleStartPosition(_TFParticle* p, float t) {
  const CECQFDefaultParticleSystem* s = Params();
  float pos[4] = {0.0f, 0.0f, 0.0f, 1.0f};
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
  const float n = ceilf(-releaseDelay / t->releaseTime);
  releaseDelay += n * t->releaseTime;
  float c = n * (float)t->releaseNumber;
  const float c0 = c;
  TBMatrix O;
  static const float kIdentityQuat[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  bmVanillaQuatToMatrix(O, transform ? transform->orientation : kIdentityQuat);
  int soundPending = t->emitSound.attributeCRC != 0;
  const float hx = t->releaseAngleVarX * QF_PI / 360.0f, hy = t->releaseAngleVarY * QF_PI / 360.0f;
  float ax = -hx, ay = -hy;
  float D = t->minStartDistance * t->scale;
  // The zone's matrix for this frame's placements.
  CFWorldNode* zone = addParticleCallback == ParticleAddedCallbackStatic ? t->generationZone.Node() : nullptr;
  if (zone && zone->subType != QF_ZONE_SPHERE) {
    CFTransform* Z = t->lockZoneToEffect ? transform : zone->transform;
    if (Z)
      Z->GetMatrix(ms_mObject);
    else
      bmVanillaMatTranslate(ms_mObject, 0.0f, 0.0f, 0.0f);
    if (zone->subType == QF_ZONE_BEAM) ms_mObject[3][0] = ms_mObject[3][1] = ms_mObject[3][2] = 0.0f, ms_mObject[3][3] = 1.0f;
  }
  const float intensity = m_xIntensity.m_value;
  for (int i = 0; i < noofParticles && c > 0.05f; ++i) {
    _TFParticle* p = &particles[i];
    if (p->life > 0.0f) continue;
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
    p->firstTexFrame = t->randomFirstFrame ? (signed char)(bmVanillaRand() % t->textureFrames) : 0;
    p->texFrame = p->firstTexFrame;
    p->angle = (t->initialRotation + Rand01() * t->initialRotationVariation) * QF_DEG_TO_RAD;
    p->life = p->startLife = t->particleLife + Rand01() * t->particleLifeVariation;
    if (t->rotationSpeed != 0.0f || t->rotationSpeedVariation != 0.0f) {
      float w = (Rand01() - 0.5f) * t->rotationSpeedVariation + t->rotationSpeed;
      if (fabsf(w) < t->minimumRotationSpeed) w = w > 0.0f ? t->minimumRotationSpeed : -t->minimumRotationSpeed;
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
      Turn(e, e, O);
      for (int k = 0; k < 3; ++k) p->position[k] += e[k] * D;
      const float v = (t->speed + Rand01() * t->speedVariation) * t->scale;
      for (int k = 0; k < 3; ++k) p->velocityPerSecond[k] = e[k] * v;
      p->velocityPerSecond[3] = 1.0f;
      if (t->useNodeVelocity) {
        CFTransform* moving = nullptr;
        CFWorldNode* parent = attachmentInfo ? attachmentInfo->attachParent : nullptr;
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
  CFTransform* Z = t->lockZoneToEffect ? transform : zone->transform;
  const float origin[3] = {Z ? Z->position[0] : 0.0f, Z ? Z->position[1] : 0.0f, Z ? Z->position[2] : 0.0f};
  if (zone->subType == QF_ZONE_BOX) {
    const CFWorldNodeTriggerBox* box = dynamic_cast<CFWorldNodeTriggerBox*>(zone);
    if (!box) return;
    float q[4];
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
      do {
        for (float& x : v) x = bmVanillaRandfSigned() * R;
      } while (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] < QF_ZONE_EDGE_MIN_SQ && ++tries < QF_ZONE_EDGE_TRIES);
      if (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] < QF_ZONE_EDGE_MIN_SQ) v[0] = v[2] = 0.0f, v[1] = 1.0f;
      ScaleTo(v, R);
    } else {
      do {
        for (float& x : v) x = bmVanillaRandfSigned() * R;
      } while (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] > R * R);
    }
    if (t->radialVelocity) {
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
      ScaleTo(o, Rb);
    } else {
      do {
        o[0] = bmVanillaRandfSigned() * Rb;
        o[2] = bmVanillaRandfSigned() * Rb;
      } while (o[0] * o[0] + o[2] * o[2] > Rb * Rb);
    }
    o[1] = Rand01() * Length(beam->vector);
    o[3] = 1.0f;
    Place(p->position, o, M);
    if (t->radialVelocity) {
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
    p->life = -1.0f;
    return;
  }
  float* v = p->velocityPerSecond;
  if (v[1] < 0.0f) {
    v[1] = -v[1] * t->floorCoefficient;
    Notify(EFEFFECTCALLBACKREASON_START);
  }
  if (t->onFloorMotionSlowDown != 0.0f) {
    v[0] -= v[0] * t->onFloorMotionSlowDown;
    v[2] -= v[2] * t->onFloorMotionSlowDown;
  }
  if (t->onFloorRotationSlowDown != 0.0f) p->deltaAngle -= p->deltaAngle * t->onFloorRotationSlowDown;
}

void CQFDefaultParticleSystem::MoveParticles(const CECQFDefaultParticleSystem* t, const float* emitter, float k, int* live) {
  const float dt = CFSystem::deltaTSeconds;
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
      v[0] = rel[1] * up[2] - rel[2] * up[1];
      v[1] = rel[2] * up[0] - rel[0] * up[2];
      v[2] = rel[0] * up[1] - rel[1] * up[0];
      ScaleTo(v, speed);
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
    if (t->orbit && t->orbitAtFixedRadius) {
      float out[3] = {emitter[0] - p->position[0], emitter[1] - p->position[1], emitter[2] - p->position[2]};
      ScaleTo(out, R);
      for (int c = 0; c < 3; ++c) p->position[c] = emitter[c] - out[c];
    }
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
  const float k = HomerPow(t->angularInertia, CFSystem::deltaT60ths);
  m_xIntensity.Update(dt);
  float emitter[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (transform) memcpy(emitter, transform->position, 3 * sizeof(float));
  const float d = transform ? CameraDistance(transform->GetCameraSquaredDist()) : 0.0f;
  float f;
  if (d < t->spawnFalloffStart)
    f = 1.0f;
  else if (d > t->spawnFalloffEnd)
    f = 0.0f;
  else if (t->spawnFalloffEnd > t->spawnFalloffStart)
    f = (t->spawnFalloffEnd - d) / (t->spawnFalloffEnd - t->spawnFalloffStart);
  else
    f = 1.0f;  // an empty fall-off band: full rate up to its end
  if (t->intensityFlags.bReleaseRate) f *= m_xIntensity.m_value;

  UpdateSound(t, dt);
  if (Flag(FEFFECTFLAG_SHUTTINGDOWN))
    releaseDelay = 0.0f;
  else
    releaseDelay -= dt * f;
  if (releaseDelay < 0.0f) Emit(t, emitter);

  int live = 0;
  MoveParticles(t, emitter, k, &live);
  if (Flag(FEFFECTFLAG_SHUTTINGDOWN) && !live) SetFlag(FEFFECTFLAG_FINISHED, 1);
  memcpy(previousPosition, emitter, sizeof previousPosition);
  CFWorldNodeEffect::Update();
}

// --- Drawing ----------------------------------------------------------------------------------------

int CQFDefaultParticleSystem::Fade256(const CECQFDefaultParticleSystem* t, const _TFParticle* p, int base) {
  if (p->life < t->particleFadeOut) return (int)((float)base * p->life / t->particleFadeOut);
  if (p->life + t->particleFadeIn > p->startLife) return (int)((float)base * (p->startLife - p->life) / t->particleFadeIn);
  return base;
}

int CQFDefaultParticleSystem::FrameUV(const CECQFDefaultParticleSystem* t, _TFParticle* p, TFParticleUV* uv) {
  const int frames = t->textureFrames;
  if (frames <= 1 || frames > 16 || !particleUVs[frames]) return 0;
  float q = -1.0f;
  if (t->fixedFrameRate) {
    if (t->textureFPS > 0.0f) q = (p->startLife - p->life) * t->textureFPS;
  } else {
    q = 1.0f - p->life / p->startLife;
  }
  if (q >= 0.0f) p->texFrame = (signed char)(((int)(q * (float)frames) + p->firstTexFrame) % frames);
  const int f = p->texFrame >= 0 && p->texFrame < frames ? p->texFrame : 0;
  *uv = particleUVs[frames][f];
  return 1;
}

void CQFDefaultParticleSystem::SetUpOwnDraw(const CECQFDefaultParticleSystem* t) {
  _TBTexture* texture = fAssetTexture(t->texture);
  if (texture) {
    int frames = 0;
    bdGetTextureInfo(texture, nullptr, nullptr, nullptr, &frames, nullptr);
    if (frames > 1) bdSetTextureFrameByTime(texture, (int)(timeRunningSeconds * 1000.0f));
  }
  bdSetTexture(0, texture);
  bdSetIdentityObjectMatrix();
}

void CQFDefaultParticleSystem::FinishOwnDraw(const CECQFDefaultParticleSystem* t, CFMode_World* world, int count,
                                             int primType) {
  if (!count) {
    world->UnlockAndDraw3DVertexBuffer(0, 0, (char*)"3D Verts");
    return;
  }
  if (renderStates) {
    frSetRenderStateBlock(renderStates);
  } else if (!nodeFlags.dontSetRenderStates) {
    bdSetRenderState(EPSERENDERSTATE_BACKFACECULL, 0, 0);
    bdSetRenderState(EPSERENDERSTATE_ZWRITE, 0, 0);
    bdSetRenderState(EPSERENDERSTATE_LIGHTING, 0, 0);
    bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, t->alphaBlendMode == EPSEALPHABLENDMODE_NONE ? 0 : 1, 0);
    bdSetRenderState(EPSERENDERSTATE_ALPHABLENDMODE, (unsigned int)t->alphaBlendMode, 0);
  }
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  world->UnlockAndDraw3DVertexBuffer(count, primType, (char*)"Particles");
}

void CQFDefaultParticleSystem::DrawCameraFacing(const CECQFDefaultParticleSystem* t) {
  CFMode_World* world = sector ? sector->world : nullptr;
  if (!world) return;
  SetUpOwnDraw(t);
  int available = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 0);
  if (!verts) return;
  CFTransform* view = fCurrentCamera->GetViewTransform();
  static const float kIdentityQuat[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float* q = view ? view->orientation : kIdentityQuat;
  float U[4], R[4];
  bmVanillaQuatToUpVector(U, q);
  bmVanillaQuatToRightVector(R, q);
  StagedVerts out(verts);
  for (int i = 0; i < noofParticles && available - out.Count() > 3; ++i) {
    _TFParticle* p = &particles[i];
    if (p->life <= 0.0f) continue;
    const float a = p->angle * QF_TWO_PI - 0.7853982f;
    const float ca = bmVanillaCosApprox(a), sa = bmVanillaSinApprox(a);
    const float c = ca * p->size, s = sa * p->size;
    const float cn = ca * 0.5f, sn = sa * 0.5f;
    float D[3] = {p->velocityPerSecond[0], p->velocityPerSecond[1], p->velocityPerSecond[2]};
    ScaleTo(D, 0.5f);
    const float cu[4] = {s, c, -s, -c}, cr[4] = {c, -s, -c, s};
    const float nu[4] = {sn, cn, -sn, -cn}, nr[4] = {cn, -sn, -cn, sn};
    TFParticleUV uv = {0.0f, 0.0f, 1.0f, 1.0f};
    FrameUV(t, p, &uv);
    const float us[4] = {uv.uMax, uv.uMax, uv.uMin, uv.uMin}, vs[4] = {uv.vMax, uv.vMin, uv.vMin, uv.vMax};
    const int F = Fade256(t, p, 256);
    const TFColour col = m_axColours ? m_axColours[i] : t->startColour;
    const int alpha = (t->startColour.a * F) >> 8;
    _TBPrimVertex* v = out.Next4();
    for (int k = 0; k < 4; ++k) {
      v[k].x = p->position[0] + U[0] * cu[k] + R[0] * cr[k];
      v[k].y = p->position[1] + U[1] * cu[k] + R[1] * cr[k];
      v[k].z = p->position[2] + U[2] * cu[k] + R[2] * cr[k];
      v[k].xn = U[0] * nu[k] + R[0] * nr[k] + D[0];
      v[k].yn = U[1] * nu[k] + R[1] * nr[k] + D[1];
      v[k].zn = U[2] * nu[k] + R[2] * nr[k] + D[2];
      v[k].rgba[0] = col.r, v[k].rgba[1] = col.g, v[k].rgba[2] = col.b, v[k].rgba[3] = (unsigned char)alpha;
      v[k].u = us[k], v[k].v = vs[k];
    }
  }
  out.Flush();
  FinishOwnDraw(t, world, out.Count(), BDPRIMTYPE_QUADLIST_RING);
}

void CQFDefaultParticleSystem::DrawFlat(const CECQFDefaultParticleSystem* t) {
  if (t->useMaterials) {
    fRenderNormalMapped(nullptr);
    return;
  }
  CFMode_World* world = sector ? sector->world : nullptr;
  if (!world) return;
  SetUpOwnDraw(t);
  int available = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 0);
  if (!verts) return;
  const bool single = (particleFlags & FPARTICLESYSTEMFLAG_SINGLECOLOUR) != 0;
  float start[4] = {0, 0, 0, 0}, end[4] = {0, 0, 0, 0};
  if (!single) {
    const TFColour& s = t->startColour;
    const TFColour& e = t->endColour;
    start[0] = s.r, start[1] = s.g, start[2] = s.b, start[3] = s.a;
    end[0] = e.r, end[1] = e.g, end[2] = e.b, end[3] = e.a;
  }
  const float intensity = m_xIntensity.m_value;
  StagedVerts out(verts);
  for (int i = 0; i < noofParticles && available - out.Count() > 3; ++i) {
    _TFParticle* p = &particles[i];
    if (p->life <= 0.0f) continue;
    int r, g, b, a;
    if (!single) {
      const float k = p->life / p->startLife;
      float c[4];
      bmVanillaVectorCombine4(c, start, k, end, 1.0f - k);
      float fade = 1.0f;
      if (p->life < t->particleFadeOut)
        fade = p->life / t->particleFadeOut;
      else if (p->life + t->particleFadeIn > p->startLife)
        fade = (p->startLife - p->life) / t->particleFadeIn;
      c[3] *= fade;
      if (t->intensityFlags.bAlpha) c[3] *= intensity;
      r = (int)c[0], g = (int)c[1], b = (int)c[2], a = (int)c[3];
    } else {
      const int base = t->intensityFlags.bAlpha ? (int)(intensity * 256.0f) : 256;
      r = t->startColour.r, g = t->startColour.g, b = t->startColour.b;
      a = (t->startColour.a * Fade256(t, p, base)) >> 8;
    }
    _TBPrimVertex* v = out.Next4();
    UtilPlotRotatedQuad3D(p->position, CFxSplineParticleSystem::ms_mOrient, p->size, p->angle, 0, 0, r, g, b, a, v);
    TFParticleUV uv;
    if (FrameUV(t, p, &uv)) {
      v[0].u = uv.uMin, v[0].v = uv.vMin;
      v[1].u = uv.uMin, v[1].v = uv.vMax;
      v[2].u = uv.uMax, v[2].v = uv.vMin;
      v[3].u = uv.uMax, v[3].v = uv.vMax;
    }
  }
  out.Flush();
  FinishOwnDraw(t, world, out.Count(), BDPRIMTYPE_QUADLIST);
}

void CQFDefaultParticleSystem::Render_Foreground(TFRoomViewInfo* roomView) {
  const CECQFDefaultParticleSystem* t = Params();
  if (!fCurrentCamera || !particles || !t) return;
  if (t->useAlphaThreshold) {
    bdSetRenderState(EPSERENDERSTATE_ALPHATEST, EPSEALPHATESTMODE_GREATER, t->alphaThreshold);
    bdLockRenderState(EPSERENDERSTATE_ALPHATEST);
    if (t->disableTranslucency) {
      bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, 0, 0);
      bdLockRenderState(EPSERENDERSTATE_ALPHABLENDENABLE);
    }
  }
  if (t->faceDirectionOfTravel) {
    bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
    bdSetIdentityObjectMatrix();
    for (int i = 0; i < noofParticles; ++i) {
      _TFParticle* p = &particles[i];
      if (p->life <= 0.0f) continue;
      const float a[4] = {p->position[0], p->position[1], p->position[2], 1.0f};
      const float b[4] = {a[0] + p->velocityPerSecond[0], a[1] + p->velocityPerSecond[1], a[2] + p->velocityPerSecond[2], 1.0f};
      float sa[4], sb[4];
      bdProjectVertices(sa, a, 1);
      bdProjectVertices(sb, b, 1);
      p->angle = atan2f(sb[1] - sa[1], sb[0] - sa[0]) * 0.15915494f + QF_PARTICLE_ANGLE_OFFSET;
    }
  }
  float emitter[3] = {0.0f, 0.0f, 0.0f};
  if (transform) memcpy(emitter, transform->position, sizeof emitter);
  if (m_boLocalPositions)
    for (int i = 0; i < noofParticles; ++i)
      if (particles[i].life > 0.0f)
        for (int c = 0; c < 3; ++c) particles[i].position[c] += emitter[c];
  if (t->useColourVariation)
    DrawCameraFacing(t);
  else if (t->drawAsDecals)
    DrawFlat(t);
  else
    CFWorldNodeParticleSystem::Render_Foreground(roomView);
  if (t->useAlphaThreshold) {
    bdUnlockRenderState(EPSERENDERSTATE_ALPHATEST);
    bdSetRenderState(EPSERENDERSTATE_ALPHATEST, EPSEALPHATESTMODE_NOTEQUAL, 0);
    if (t->disableTranslucency) bdUnlockRenderState(EPSERENDERSTATE_ALPHABLENDENABLE);
  }
  if (m_boLocalPositions)
    for (int i = 0; i < noofParticles; ++i)
      if (particles[i].life > 0.0f)
        for (int c = 0; c < 3; ++c) particles[i].position[c] -= emitter[c];
}
