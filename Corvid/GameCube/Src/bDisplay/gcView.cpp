// The view's console back-end: the projection sent to the graphics processor, the total and normal
// matrices loaded into matrix slot 0, the scissor of the clip rectangle, and the box test, which works
// in the locked cache.
#include <string.h>

#include "bDisplay/display.h"
#include "bMaths/matrix.h"

// Carries the view state in bViewInfo over to the graphics processor. A change of projection loads
// the new matrix at once and marks the total matrix dirty; bCalcTotalMatrix then rebuilds and
// loads the position and normal matrices only if that mark is set, so it has to run between a
// change and the drawing that depends on it. The box test works on the processor alone, from a
// cached world-to-projection product.
void bdSetProjectionMode(unsigned int mode, int force) {
  _TBViewInfo& v = bViewInfo;
  if (mode == v.projectionMode && !force) return;
  v.projectionMode = mode;
  switch (mode) {
    case BDPROJECTION_PERSPECTIVE:
      v.projectionMatrix = v.perspProjectionMatrix;
      bmGCMatTranspose(hardwareProjectionMatrix, v.perspProjectionMatrix);
      GXSetProjection(hardwareProjectionMatrix, GX_PERSPECTIVE);
      break;
    case BDPROJECTION_ORTHO:
      v.projectionMatrix = v.orthoProjectionMatrix;
      bmGCMatTranspose(hardwareProjectionMatrix, v.orthoProjectionMatrix);
      GXSetProjection(hardwareProjectionMatrix, GX_ORTHOGRAPHIC);
      break;
    case BDPROJECTION_SPRITE:
      // The software products keep the perspective matrix.
      v.projectionMatrix = v.perspProjectionMatrix;
      // Copied without a transpose, unlike the other two modes: this matrix is already in the
      // hardware's layout.
      memcpy(hardwareProjectionMatrix, spriteHardwareProjectionMatrix, sizeof(TBMatrix));
      GXSetProjection(hardwareProjectionMatrix, GX_ORTHOGRAPHIC);
      break;
    default: break;
  }
  bUpdateSoftProjection();
  // The mode also selects how the total matrix is built, so that matrix is stale even if no object
  // moved.
  v.dirtyMatrix = 1;
}

void bCalcTotalMatrix() {
  _TBViewInfo& v = bViewInfo;
  if (!v.dirtyMatrix) return;
  switch (v.projectionMode) {
    case BDPROJECTION_PERSPECTIVE: bmGCMatMultiply44(v.totalMatrix, v.worldToView, v.objectMatrix); break;
    case BDPROJECTION_ORTHO:
      if (bRenderState.renderState[BDRENDERSTATE_WORLDMATRIX2D][0])
        memcpy(v.totalMatrix, v.objectMatrix, sizeof(TBMatrix));
      else
        memcpy(v.totalMatrix, bIdentityMatrix, sizeof(TBMatrix));
      break;
    case BDPROJECTION_SPRITE: memcpy(v.totalMatrix, bIdentityMatrix, sizeof(TBMatrix)); break;
    default: break;
  }
  bmGCMatTranspose(v.GCTotalMatrix, v.totalMatrix);
  GXLoadPosMtxImm(v.GCTotalMatrix, GX_PNMTX0);
  // Normals need the inverse transpose. These matrices are stored transposed relative to GX, so
  // the plain inverse already has the layout that GX expects.
  bmVanillaMatInverse(v.GCNormalMatrix, v.totalMatrix);
  GXLoadNrmMtxImm(v.GCNormalMatrix, GX_PNMTX0);
  bmGCMatTranspose(v.normalMatrix, v.GCNormalMatrix);
  v.dirtyMatrix = 0;
}

void bSetClipScissor(int x, int y, int width, int height) {
  if (x < 0) {
    // Keeps the right edge in place: x = -10 with width 100 becomes x = 0 with width 90.
    width += x;
    x = 0;
  }
  if (y < 0) {
    height += y;
    y = 0;
  }
  int targetW = bDisplayInfo.xRes, targetH = bDisplayInfo.yRes;
  const _TBRenderTarget* t = bDisplayInfo.curRenderTarget;
  if (t && t != &bRenderTargetList) {
    targetW = t->width;
    targetH = t->height;
  }
  if (width > targetW) width = targetW;
  if (height > targetH) height = targetH;
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  GXSetScissor((u32)x, (u32)y, (u32)width, (u32)height);
}

namespace {

/// The box test's scratch: the combined matrix and the eight transformed corners.
struct BoxScratch {
  TBMatrix m;
  float corners[8][4];
};
static_assert(sizeof(BoxScratch) <= LC_BASE_SIZE, "the box test's scratch fits in the locked cache");

}  // namespace

int bdTestBBVisibility(const float bbMatrix[4][4], float xMin, float xMax, float yMin, float yMax, float zMin,
                       float zMax) {
  _TBViewInfo& v = bViewInfo;
  if (!v.worldToProjectionValid) {
    bmGCMatMultiply44(v.worldToProjection, v.projectionMatrix, v.worldToView);
    v.worldToProjectionValid = 1;
  }
  BoxScratch local;
  // The locked cache is overwritten from its start, so no caller may keep data there across this
  // call.
  BoxScratch* s = bLockedCache ? (BoxScratch*)bLockedCache : &local;
  bmGCMatMultiply44(s->m, v.worldToProjection, bbMatrix);
  // A bit left in andCode means that all eight corners lie beyond the same plane: 0, not visible.
  // No bit in orCode means wholly inside: 1. Otherwise 2, which may still be a box that passes
  // outside a corner of the view.
  int andCode = 0x3F, orCode = 0;
  for (int i = 0; i < 8; ++i) {
    const float p[4] = {(i & 1) ? xMax : xMin, (i & 2) ? yMax : yMin, (i & 4) ? zMax : zMin, 1.0f};
    float* q = s->corners[i];
    bmGCMatMultiplyVector2(q, s->m, p);
    int code = 0;
    if (q[0] <= -q[3]) code |= 1;
    if (q[0] >= q[3]) code |= 2;
    if (q[1] <= -q[3]) code |= 4;
    if (q[1] >= q[3]) code |= 8;
    // Depth runs from -w at the near plane to 0 at the far one, unlike x and y, which run from -w
    // to w.
    if (q[2] + q[3] <= 0.0f) code |= 16;
    if (q[2] >= 0.0f) code |= 32;
    andCode &= code;
    orCode |= code;
  }
  if (andCode) return 0;
  if (!orCode) return 1;
  return 2;
}
