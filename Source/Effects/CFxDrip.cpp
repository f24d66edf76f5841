// The drip (see the header).
#include "CFxDrip.h"

#include <string.h>

#include "CDecalSystemAdvanced.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/UtilMaths.h"
#include "Graphics.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bMaths/matrix.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"
#include "frRuntime/CFWorldNodeTrigger.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/fAttributeTypes.h"
#include "qexp_DripEffect.h"

#define DRIP_PARTICLES_TAG "File", 0, 0x1001

// --- Tuning ---
static const float DRIP_EFFECT_DECAL_Y_OFFSET = 5.0f;
// A marker tested with <=, so real floor heights must stay above it.
static const float DRIP_NO_FLOOR = -1e6f;
static const float DRIP_FLOOR_SEARCH_DISTANCE = 10000.0f;
static const unsigned int DRIP_FLOOR_EXCLUDE_GROUPS = 0xC0000;
// A box's drops per million square units of its top.
static const float DRIP_BOX_AREA_UNIT = 1e6f;

// One block serves all drips. The blend mode depends on the tuning, so each draw sets it again
// before use.
TBRenderStateBlock CFxDrip::ms_xRenderStateBlock;

CFxDrip::CFxDrip()
    : TGameNode<CFWorldNodeEffect>("CFxDrip", kGameFamilyEffect, EFWORLDNODESUBTYPE_FIRST),
      m_pxSplashEffect(nullptr),
      m_axParticles(nullptr),
      m_nNumParticles(0) {
  SetPollingFlags(FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_VISIBLETHISFRAME,
                  FWORLDPOLLFLAG_RENDERFOREGROUND | FWORLDPOLLFLAG_VISIBLETHISFRAME | FWORLDPOLLFLAG_TESTVISIBILITY);
  bdInitRenderStateBlock(&ms_xRenderStateBlock);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ZWRITE, 0, 0);
}

CFxDrip::~CFxDrip() {
  delete[] m_axParticles;
  m_axParticles = nullptr;
}

// A parameter block on the node goes before the settings of its class. The result is null when
// neither holds drip tuning, so callers must test it.
const CECDripEffect* CFxDrip::Tuning() const {
  if (const CECDripEffect* p = dynamic_cast<const CECDripEffect*>(parmBlock.parameters)) return p;
  return entityClass ? dynamic_cast<const CECDripEffect*>(entityClass) : nullptr;
}

// Takes bmVanillaRand as 0..32767: delays of 1 and 3 with a draw of 16384 give about 2 seconds.
float CFxDrip::SpawnDelay(const CECDripEffect* t) const {
  return t->minimumDelay + (t->maximumDelay - t->minimumDelay) * (float)bmVanillaRand() / 32767.0f;
}

// PostLoadFixup asks twice, once to size the array and once to fill it, so the answer must be the
// same for an unchanged child.
int CFxDrip::DropsOfChild(const CECDripEffect* t, CFWorldNode* child) const {
  if (child->type == EFWORLDNODETYPE_REFPOINT) return t->numberOfDripsPerPoint;
  if (child->type != EFWORLDNODETYPE_TRIGGER || child->subType != EFWORLDNODESUBTYPE_TRIGGERBOX) return 0;
  if (t->numberOfDripsPerBox) return t->numberOfDripsPerBox;
  const CFWorldNodeTriggerBox* box = static_cast<const CFWorldNodeTriggerBox*>(child);
  // A top of 2000 by 500 is one unit of area: density 2.4 gives 2.4 + 0.5, cut to 2. A tiny box
  // would round to none, so it gets one drop.
  const int n = (int)((box->xMax - box->xMin) * (box->zMax - box->zMin) * t->boxDripDensity / DRIP_BOX_AREA_UNIT + 0.5f);
  return n < 1 ? 1 : n;
}

void CFxDrip::PostLoadFixup(CFMode_World* world, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(world, passNumber);
  if (passNumber != fLastFixupPassNumber) return;
  const CECDripEffect* t = Tuning();
  if (!t) return;
  if (CFWorldNode* splash = t->splashEffect.nodePtr) {
    CFWorldNode* copy = splash->ReplicateNode(this, sector, EFWORLDNODEATTACH_SIBLING, "CopyOf%s", 0, 0);
    m_pxSplashEffect = copy ? dynamic_cast<CFWorldNodeParticleSystem*>(copy) : nullptr;
    // The copy is hidden and disabled until a drop lands, even if it turns out not to be a
    // particle system and so is not kept in m_pxSplashEffect.
    if (copy) {
      copy->ShowNode(0);
      copy->EnableNode(0);
    }
  }
  delete[] m_axParticles;
  m_axParticles = nullptr;
  m_nNumParticles = 0;
  CFWorldNode* first = children;
  if (!first) return;
  int n = 0;
  CFWorldNode* child = first;
  // The list may be a ring or end in null; the loop stops at either.
  do {
    n += DropsOfChild(t, child);
    child = child->next;
  } while (child && child != first);
  if (!n) return;
  m_axParticles = new (DRIP_PARTICLES_TAG) CFxDripParticle[n];
  if (!m_axParticles) return;
  memset(m_axParticles, 0, sizeof(CFxDripParticle) * (size_t)n);
  m_nNumParticles = n;
  int at = 0;
  child = first;
  do {
    for (int k = DropsOfChild(t, child); k > 0; --k, ++at) {
      CFxDripParticle& p = m_axParticles[at];
      p.m_pxSpawnNode = child;
      p.m_fTimeRunningSeconds = -1.0f;
      p.m_fSpawnDelay = SpawnDelay(t);
      // A reference point's floor is looked for in Update and then kept. A box drop gets a new
      // place and floor each time in Form, so its zero here is only a filler.
      p.m_fFloorY = child->type == EFWORLDNODETYPE_REFPOINT ? DRIP_NO_FLOOR : 0.0f;
      p.m_vPosition[3] = p.m_vNormal[3] = 1.0f;
    }
    child = child->next;
  } while (child && child != first && at < n);
}

int CFxDrip::FindFloor(const float* at, float* o_fFloorY, float* o_vNormal) const {
  CFMode_World* world = sector ? sector->world : nullptr;
  CFWorldSector* first = world && world->noofSectors > 0 && world->sectors ? world->sectors[0] : nullptr;
  // The result is the height above the floor: a point at 300 with altitude 120 has its floor at
  // 180. On a miss the outputs stay as they were.
  const float a = UtilAltitude(at, first, 0, DRIP_FLOOR_EXCLUDE_GROUPS, DRIP_FLOOR_SEARCH_DISTANCE, nullptr);
  if (a <= UTIL_ALTITUDE_NONE) return 0;
  *o_fFloorY = at[1] - a;
  // The normal comes from a global that belongs to the query above, so no other altitude query may
  // come between.
  for (int i = 0; i < 3; ++i) o_vNormal[i] = g_axAltitudeCollInfo[0].normal[i];
  o_vNormal[3] = 1.0f;
  return 1;
}

void CFxDrip::FloorCollisionCallback(CFxDripParticle* particle) {
  // Back to waiting. The pause was already drawn in Form and starts to count down only from here.
  particle->m_fTimeRunningSeconds = -1.0f;
  particle->m_vPosition[1] = particle->m_fFloorY;
  if (m_pxSplashEffect) {
    UtilStartParticleEffect(m_pxSplashEffect, particle->m_vPosition, nullptr, 0);
    m_pxSplashEffect->releaseDelay = 0.0f;
  }
  const CECDripEffect* t = Tuning();
  CDecalSystemAdvanced* decals = t ? dynamic_cast<CDecalSystemAdvanced*>(t->decalSystem.nodePtr) : nullptr;
  if (!decals) return;
  float at[4];
  for (int i = 0; i < 3; ++i) at[i] = particle->m_vPosition[i] + particle->m_vNormal[i] * DRIP_EFFECT_DECAL_Y_OFFSET;
  at[3] = 1.0f;
  decals->AddDecal(at, particle->m_vNormal, 0, 0, 0.0f, 1);
}

void CFxDrip::Form(const CECDripEffect* t, CFxDripParticle* p) {
  CFWorldNode* spawn = p->m_pxSpawnNode;
  if (spawn->type == EFWORLDNODETYPE_REFPOINT) {
    if (spawn->transform)
      for (int i = 0; i < 3; ++i) p->m_vPosition[i] = spawn->transform->position[i];
  } else {
    const CFWorldNodeTriggerBox* box = static_cast<const CFWorldNodeTriggerBox*>(spawn);
    const float r1 = (float)bmVanillaRand() / 32767.0f;
    const float r2 = (float)bmVanillaRand() / 32767.0f;
    float at[4] = {box->xMin + (box->xMax - box->xMin) * r1, box->yMax, box->zMin + (box->zMax - box->zMin) * r2, 1.0f};
    if (spawn->transform) {
      TBMatrix m;
      spawn->transform->GetMatrix(m);
      bmGCMatMultiplyVector(m, at);
    }
    for (int i = 0; i < 3; ++i) p->m_vPosition[i] = at[i];
    if (!FindFloor(p->m_vPosition, &p->m_fFloorY, p->m_vNormal)) p->m_fFloorY = DRIP_NO_FLOOR;
  }
  // With no floor the drop keeps waiting with its delay run out, so Update calls Form again next
  // frame and a box tries another random place.
  if (p->m_fFloorY <= DRIP_NO_FLOOR) return;
  p->m_fSpawnDelay = SpawnDelay(t);
  p->m_fTimeRunningSeconds = 0.0f;
}

void CFxDrip::Update() {
  CFWorldNodeEffect::Update();
  if (CFWorldNodeEffect::deleted) return;
  const CECDripEffect* t = Tuning();
  if (!t || !m_axParticles) return;
  const float dt = CFSystem::deltaTSeconds;
  for (int i = 0; i < m_nNumParticles; ++i) {
    CFxDripParticle* p = &m_axParticles[i];
    CFWorldNode* spawn = p->m_pxSpawnNode;
    // A reference point without a floor searches each frame, and its pause does not run until one
    // is found. After that the height and normal are kept, and no later change of the floor is
    // noticed.
    if (spawn->type == EFWORLDNODETYPE_REFPOINT && p->m_fFloorY <= DRIP_NO_FLOOR) {
      if (spawn->transform) FindFloor(spawn->transform->position, &p->m_fFloorY, p->m_vNormal);
      continue;
    }
    if (p->m_fTimeRunningSeconds >= 0.0f) {
      p->m_fTimeRunningSeconds += dt;
      if (p->m_fTimeRunningSeconds > t->growTime) {
        // The speed is gravity times the time since growth ended, and it is added to the height,
        // so gravity must be negative for a drop to fall: -600, half a second into the fall, with
        // a step of 0.02 moves it 6 down.
        p->m_vPosition[1] += t->gravity * dt * (p->m_fTimeRunningSeconds - t->growTime);
        if (p->m_vPosition[1] <= p->m_fFloorY) FloorCollisionCallback(p);
      } else {
        // The drop sinks by its own size while it grows: size 10 and growTime 0.5 with a step of
        // 0.02 give 0.4 a frame, about 10 in all.
        p->m_vPosition[1] -= t->size * dt / t->growTime;
      }
      continue;
    }
    p->m_fSpawnDelay -= dt;
    if (p->m_fSpawnDelay <= 0.0f) Form(t, p);
  }
}

void CFxDrip::Render_Foreground(TFRoomViewInfo*) {
  const CECDripEffect* t = Tuning();
  if (!t || !m_axParticles) return;
  CFMode_World* world = g_globalData.m_pxCurrentLevel ? (CFMode_World*)g_globalData.m_pxCurrentLevel
                                                      : (sector ? sector->world : nullptr);
  if (!world) return;
  bdSetRenderStateBlockState(&ms_xRenderStateBlock, BDRENDERSTATE_ALPHABLENDMODE, (unsigned int)t->blendMode, 0);
  bdSetRenderStateBlock(&ms_xRenderStateBlock);
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetIdentityObjectMatrix();
  bdSetTexture(0, fAssetTexture(t->texture));
  int available = 0;
  _TBPrimVertex* verts = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 0);
  if (!verts) return;
  int written = 0;
  // Each drop takes four vertices. When the buffer cannot take another four, the remaining drops
  // are left out of this frame.
  for (int i = 0; i < m_nNumParticles && available - written >= 4; ++i) {
    const CFxDripParticle& p = m_axParticles[i];
    if (p.m_fTimeRunningSeconds < 0.0f) continue;
    // A growTime of zero shows the drop at full size at once, without a division.
    float grown = t->growTime > 0.0f ? p.m_fTimeRunningSeconds / t->growTime : 1.0f;
    if (grown > 1.0f) grown = 1.0f;
    UtilPlotFlatSprite3D(p.m_vPosition, t->size * grown, 0.0f, 0, 0, 127, 127, 127, 127, verts + written);
    written += 4;
  }
  static char label[] = "3D Verts";
  // Runs even when nothing was written, since the buffer is locked by now.
  world->UnlockAndDraw3DVertexBuffer(written, BDPRIMTYPE_QUADLIST, label);
}
