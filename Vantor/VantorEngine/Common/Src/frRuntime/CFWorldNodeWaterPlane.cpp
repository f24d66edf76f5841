// The water plane: the spring step, the untangling, the pinned borders and the shaded strips.
#include "frRuntime/CFWorldNodeWaterPlane.h"

#include <math.h>

#include "EffectSupport.h"
#include "bKernel/heap.h"
#include "frRuntime/CECBaseRenderStateBlock.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/Runtime.h"

// Simulates a water surface as a grid of points joined by springs, and draws it as triangle
// strips. Points move only horizontally; their height is worked out anew at each update from how
// crowded their neighbours are. PostLoadFixup allocates the grid and Reset lays it out, after
// which Update moves it and Render_Foreground shades it by slope. A null waterPoints means there
// is no grid, and those steps then leave the surface alone.
#define WATER_ARRAY_TAG "File", 0, 0x2001

static constexpr float kMaxHeight = 128.0f;

CFWorldNodeWaterPlane::CFWorldNodeWaterPlane()
    : xRes(50), zRes(50), gridSize(100.0f), impulseScale(0.02f), heightScale(0.5f), viscocity(0.005f), waterPoints(nullptr) {
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_RENDERFOREGROUND,
                  FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_RENDERFOREGROUND);
}

CFWorldNodeWaterPlane::~CFWorldNodeWaterPlane() {
  bkHeapFree(waterPoints);
  waterPoints = nullptr;
}

void CFWorldNodeWaterPlane::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeEffect::PostLoadFixup(worldPtr, passNumber);
  // Allocates once, on the first pass, and only for a grid with at least one point each way.
  if (passNumber != 0 || waterPoints || xRes < 1 || zRes < 1) return;
  waterPoints = (_TFWaterPoint*)bkHeapCalloc((unsigned int)(xRes * zRes * sizeof(_TFWaterPoint)), 0, WATER_ARRAY_TAG);
  if (!waterPoints) return;
  Reset();
  if (!nodeFlags.customBoundingBox) {
    // The default 50 by 50 grid at spacing 100 gives a 5000 by 5000 box and a radius of about
    // 7071. A custom box is left as loaded.
    const float w = (float)xRes * gridSize, d = (float)zRes * gridSize;
    bounds.xMin = 0.0f, bounds.yMin = -heightScale, bounds.zMin = 0.0f;
    bounds.xMax = w, bounds.yMax = heightScale, bounds.zMax = d;
    boundingRadius = sqrtf(w * w + d * d);
  }
}

void CFWorldNodeWaterPlane::Reset() {
  CFWorldNodeEffect::Reset();
  if (!waterPoints) return;
  for (int z = 0; z < zRes; ++z)
    for (int x = 0; x < xRes; ++x) {
      _TFWaterPoint* p = Point(x, z);
      // Points start 5 units in, but Update pins the edges without that offset. At spacing 100,
      // the first gap becomes 105 and the last 95, so a reset surface soon starts to move.
      feffect::Set(p->position, (float)x * gridSize + 5.0f, 0.0f, (float)z * gridSize + 5.0f);
      feffect::Set(p->velocity, 0.0f, 0.0f, 0.0f);
      feffect::Set(p->impulse, 0.0f, 0.0f, 0.0f);
    }
}

// The forces are gathered for the whole grid before any point moves horizontally, so the result
// does not depend on the order of the points.
void CFWorldNodeWaterPlane::Update() {
  if (waterPoints) {
    static const int kNeighbours[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    const float diagonal = gridSize * 1.4142135f;
    for (int z = 0; z < zRes; ++z)
      for (int x = 0; x < xRes; ++x) {
        _TFWaterPoint* p = Point(x, z);
        float y = 0.0f;
        float impulse[3] = {0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 8; ++k) {
          const int nx = x + kNeighbours[k][0], nz = z + kNeighbours[k][1];
          if (nx < 0 || nx >= xRes || nz < 0 || nz >= zRes) continue;
          const _TFWaterPoint* n = Point(nx, nz);
          const float r = k < 4 ? gridSize : diagonal;
          const float d[3] = {p->position[0] - n->position[0], 0.0f, p->position[2] - n->position[2]};
          // Positive when the neighbour is nearer than its rest length. At spacing 100 and a
          // distance of 90, c is 10 and, with heightScale 0.5, raises the point by 5.
          const float c = r - sqrtf(d[0] * d[0] + d[2] * d[2]);
          y += c * heightScale;
          // c * |c| squares the strength but keeps its sign, so close neighbours push and distant
          // ones pull. In the same example f is 10 * 10 * 0.02 / 10000 = 0.0002, times d = 90 an
          // impulse of 0.018.
          const float f = c * fabsf(c) * impulseScale / (r * r);
          impulse[0] += d[0] * f, impulse[2] += d[2] * f;
        }
        p->position[1] = y < -kMaxHeight ? -kMaxHeight : y > kMaxHeight ? kMaxHeight : y;
        p->impulse[0] = impulse[0], p->impulse[1] = 0.0f, p->impulse[2] = impulse[2];
      }
    // Neighbours that have crossed are set apart again around their mean.
    for (int z = 1; z <= zRes - 3; ++z)
      for (int x = 1; x <= xRes - 3; ++x) {
        _TFWaterPoint* p = Point(x, z);
        _TFWaterPoint* right = Point(x + 1, z);
        if (right->position[0] <= p->position[0]) {
          const float mean = (p->position[0] + right->position[0]) * 0.5f;
          // Points at 210 and 200 have the mean 205 and become 204 and 206, back in order and two
          // units apart.
          p->position[0] = mean - 1.0f, right->position[0] = mean + 1.0f;
        }
        _TFWaterPoint* below = Point(x, z + 1);
        if (below->position[2] <= p->position[2]) {
          const float mean = (p->position[2] + below->position[2]) * 0.5f;
          p->position[2] = mean - 1.0f, below->position[2] = mean + 1.0f;
        }
      }
    for (int z = 0; z < zRes; ++z)
      for (int x = 0; x < xRes; ++x) {
        _TFWaterPoint* p = Point(x, z);
        // Steps over y, whose value was already set by the first pass.
        for (int c = 0; c < 3; c += 2) {
          p->velocity[c] += p->impulse[c];
          p->position[c] += p->velocity[c];
          p->velocity[c] *= 1.0f - viscocity;
        }
        // Pinned after the move, so the sheet keeps its outline. Only the coordinate across the
        // edge is fixed: border points may slide along it, corners may not.
        if (x == 0) p->position[0] = 0.0f;
        if (x == xRes - 1) p->position[0] = (float)(xRes - 1) * gridSize;
        if (z == 0) p->position[2] = 0.0f;
        if (z == zRes - 1) p->position[2] = (float)(zRes - 1) * gridSize;
      }
  }
  CFWorldNodeEffect::Update();
}

void CFWorldNodeWaterPlane::Render_Foreground(TFRoomViewInfo*) {
  CFMode_World* world = sector ? sector->world : nullptr;
  if (!waterPoints || !world) return;
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  bdSetIdentityObjectMatrix();
  if (renderStates) {
    frSetRenderStateBlock(renderStates);
  } else if (!nodeFlags.dontSetRenderStates) {
    bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ZWRITE, 1, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, BDBLENDMODE_NONE, 0);
  }
  for (int x = 0; x < xRes - 1; ++x) {
    // One strip covers two neighbouring columns, two vertices per row: 50 by 50 points make 49
    // strips of 100.
    _TBPrimVertex* v = (_TBPrimVertex*)world->Lock3DVertexBuffer(nullptr, 2 * zRes);
    if (!v) break;
    // The reference is the diagonal neighbour one column and one row back; zero steps in the first
    // strip and row keep its index inside the grid.
    const int dx = x == 0 ? 0 : 1;
    for (int z = 0; z < zRes; ++z) {
      const int dz = z == 0 ? 0 : 1;
      for (int c = x; c <= x + 1; ++c) {
        const _TFWaterPoint* p = Point(c, z);
        const _TFWaterPoint* ref = Point(c - dx, z - dz);
        // Shades by height difference: level gives 128 and the colour (64, 64, 128), a rise of 20
        // gives 148 and (74, 74, 148). Heights reach 128 either way, so the difference can leave
        // the byte range and is clamped.
        int s = (int)(p->position[1] - ref->position[1] + 128.0f);
        s = s < 0 ? 0 : s > 255 ? 255 : s;
        v->x = p->position[0], v->y = p->position[1], v->z = p->position[2];
        v->rgba[0] = (unsigned char)(s / 2), v->rgba[1] = (unsigned char)(s / 2), v->rgba[2] = (unsigned char)s;
        v->rgba[3] = 127;
        // UVs follow the grid index, not the position, so the texture stretches with the moving
        // points and repeats every five of them.
        v->u = (float)c * 0.2f, v->v = (float)z * 0.2f;
        ++v;
      }
    }
    world->UnlockAndDraw3DVertexBuffer(2 * zRes, BDPRIMTYPE_TRIANGLESTRIP, (char*)"Water");
  }
}
