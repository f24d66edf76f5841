// The game's decal system (see the header).
#include "CDecalSystemBase.h"

#include <math.h>

#include "bActor/actorLight.h"
#include "bDisplay/display.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "frRuntime/CECBaseRenderStateBlock.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"

// A spare bit of a decal's flag byte (below the engine's five), held only within one Update.
#define FDECALFLAG_RENEWEDPERMANENT 0x01u

// A square's stitched run: a copy of its first corner, the four corners, a copy of its last corner.
static const int DECAL_SQUARE_RUN = 6;

CDecalSystemBase::CDecalSystemBase() : TGameNode<CFWorldNodeDecalSystem>("CDecalSystemBase", kGameFamilyDecalSystem) {}

CDecalSystemBase::~CDecalSystemBase() {}

void CDecalSystemBase::Update() {
  // The engine's update spares a marked decal by clearing its mark, permanent decals too, so the
  // permanent ones renewed this frame are noted first: they lose their permanence as well.
  const int marked = noofDecals && decalInfo;
  if (marked)
    for (int i = 0; i < allocatedDecals; ++i) {
      _TFDecalInfo* d = &decalInfo[i];
      if ((d->flags & FDECALFLAG_PERMANENT) && (d->flags & FDECALFLAG_DONTREMOVETHISFRAME))
        d->flags |= FDECALFLAG_RENEWEDPERMANENT;
    }
  CFWorldNodeDecalSystem::Update();
  if (!marked) return;
  for (int i = 0; i < allocatedDecals; ++i) {
    _TFDecalInfo* d = &decalInfo[i];
    if (d->flags & (FDECALFLAG_DONTREMOVETHISFRAME | FDECALFLAG_RENEWEDPERMANENT))
      d->flags &= (unsigned char)~(FDECALFLAG_PERMANENT | FDECALFLAG_DONTREMOVETHISFRAME | FDECALFLAG_RENEWEDPERMANENT);
  }
}

void CDecalSystemBase::Render_Foreground(TFRoomViewInfo* roomView) {
  int lit;
  if (renderStates)
    lit = renderStates->enableFlags.setLighting ? renderStates->lighting : (int)bdGetRenderState(BDRENDERSTATE_LIGHTING, nullptr);
  else
    lit = nodeFlags.dontSetRenderStates ? (int)bdGetRenderState(BDRENDERSTATE_LIGHTING, nullptr) : 1;
  CFMode_World* world = sector ? sector->world : nullptr;
  if (lit && world) {
    TFColour ambient = {0, 0, 0, 0};
    world->GetAmbientLight(this, &ambient, nullptr);
    baSetAmbientLight(ambient.r, ambient.g, ambient.b);
  }
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  CFWorldNodeDecalSystem::Render_Foreground(roomView);
}

static void CrossXYZ(float* d, const float* a, const float* b) {
  const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  d[0] = x, d[1] = y, d[2] = z;
}

void CDecalSystemBase::SetDecalInfo(_TFDecalInfo* i_pxDecal, float const* i_vPos, float const* i_vNorm, float i_fSize) {
  if (!i_pxDecal || !vertexBuffer) return;
  const int f = i_pxDecal->firstVertIndex;
  if (f < 0 || f + DECAL_SQUARE_RUN > maxVerts) return;
  static const float kY[3] = {0.0f, 1.0f, 0.0f}, kX[3] = {1.0f, 0.0f, 0.0f};
  float s[3], t[3];
  CrossXYZ(s, i_vNorm, i_vNorm[1] < 0.5f ? kY : kX);
  const float len = sqrtf(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  const float k = len > 0.0f ? i_fSize / len : 0.0f;
  for (float& x : s) x *= k;
  CrossXYZ(t, s, i_vNorm);
  float c[4][3];
  for (int j = 0; j < 3; ++j) {
    c[0][j] = i_vPos[j] + 0.5f * (s[j] + t[j]);
    c[1][j] = c[0][j] - t[j];
    c[2][j] = c[0][j] - s[j];
    c[3][j] = c[0][j] - s[j] - t[j];
  }
  _TBPrimVertex* v = (_TBPrimVertex*)bdVertexBufferLock(vertexBuffer, 0);
  if (!v) return;
  for (int q = 0; q < 4; ++q) {
    _TBPrimVertex& out = v[f + 1 + q];
    out.x = c[q][0], out.y = c[q][1], out.z = c[q][2];
    out.xn = i_vNorm[0], out.yn = i_vNorm[1], out.zn = i_vNorm[2];
  }
  v[f] = v[f + 1];
  v[f + 5] = v[f + 4];
  // A lone free vertex after the run repeats its end, so the shared strip stays unbroken; a run that
  // ends the buffer has no such vertex.
  if (f + DECAL_SQUARE_RUN < maxVerts && vertInfo && vertInfo[f + DECAL_SQUARE_RUN].emptySpace == 1)
    v[f + DECAL_SQUARE_RUN] = v[f + 5];
  bdVertexBufferUnlock(vertexBuffer);
}
