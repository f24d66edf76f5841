// Sprites: the 2D sprite, and the flat and fixed flat camera-facing sprites with their rejection.
#include "bDisplay/sprite.h"

#include <math.h>

#include "bDisplay/display.h"
#include "bMaths/scalar.h"

namespace {

// The corner offsets of the flat sprites, in screen coordinates (y down), with their texture
// coordinates before flipping.
const float kCornerX[4] = {1.0f, 1.0f, -1.0f, -1.0f};
// With y down, -1 is the upper edge. The corners go round as upper right, lower right, lower left,
// upper left, the order the triangle fan needs.
const float kCornerY[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
const float kCornerU[4] = {1.0f, 1.0f, 0.0f, 0.0f};
const float kCornerV[4] = {0.0f, 1.0f, 1.0f, 0.0f};

void SetColour(_TBPrimVertex2D& v, int r, int g, int b, int a) {
  v.rgba[0] = (u8)r;
  v.rgba[1] = (u8)g;
  v.rgba[2] = (u8)b;
  v.rgba[3] = (u8)a;
}

// Projects the centre: false when it lies in front of the near plane's depth 0 or beyond depth 1.
bool ProjectCentre(const float* centre, float* sx, float* sy, float* depth) {
  const float point[4] = {centre[0], centre[1], centre[2], 1.0f};
  float projected[4];
  bdProjectVertices(projected, point, 1);
  // Only the centre's depth is tested, and the outputs stay unwritten on failure, so callers must
  // return before using them.
  if (projected[2] < 0.0f || projected[2] > 1.0f) return false;
  *sx = projected[0] + bViewInfo.xCentre;
  *sy = bViewInfo.yCentre - projected[1];
  *depth = projected[2];
  return true;
}

// Texture coordinates, the viewport rejection and the draw shared by both flat sprites.
int FinishFlatSprite(_TBPrimVertex2D* v, _TBTexture* texture, int uFlip, int vFlip, int r, int g, int b, int a,
                     bool draw) {
  // Each counter holds how many of the four corners lie beyond one edge of the viewport.
  int left = 0, right = 0, above = 0, below = 0;
  const _TBViewInfo& view = bViewInfo;
  for (int i = 0; i < 4; ++i) {
    const float u = kCornerU[i], t = kCornerV[i];
    v[i].u = uFlip ? 1.0f - u : u;
    v[i].v = vFlip ? 1.0f - t : t;
    SetColour(v[i], r, g, b, a);
    left += v[i].x < view.xTopLeft;
    right += v[i].x >= view.xTopLeft + view.width;
    above += v[i].y < view.yTopLeft;
    below += v[i].y >= view.yTopLeft + view.height;
  }
  // Rejected only when all four corners are beyond the same edge. Two corners off the left and two
  // off the top still count as visible.
  if (left == 4 || right == 4 || above == 4 || below == 4) return 0;
  // A caller that supplied its own vertices gets them complete, with colours and texture
  // coordinates, and nothing is drawn.
  if (!draw) return 1;
  bdSetTexture(0, texture);
  bdSetProjectionMode(BDPROJECTION_SPRITE, 0);
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLEFAN, v, 4, BVERTTYPE_SINGLE2D);
  // Perspective is set whatever the mode was before, so code using another projection must select
  // it again.
  bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
  return 1;
}

}  // namespace

void bdDrawSprite2D(_TBTexture* texture, float x, float y, float w, float h, float angle, int r, int g, int b, int a,
                    float u, float v) {
  // The marker value leaves the bound texture alone, which saves a rebind when several sprites
  // share one.
  if (texture != BSPRITE_KEEP_TEXTURE) bdSetTexture(0, texture);
  const float hw = w * 0.5f, hh = h * 0.5f;
  // x and y name the corner with the lowest coordinates, and the sprite turns about its middle: x
  // 10 and w 20 give cx 20.
  const float cx = x + hw, cy = y + hh;
  const float c = cosf(angle), s = sinf(angle);
  const float ox[4] = {-hw, -hw, hw, hw}, oy[4] = {-hh, hh, -hh, hh};
  // The lowest y gets v and the highest gets 0, so the picture stands upright when y points up.
  // The entries follow the corner order of ox and oy.
  const float us[4] = {0.0f, 0.0f, u, u}, vs[4] = {v, 0.0f, v, 0.0f};
  _TBPrimVertex verts[4] = {};
  for (int i = 0; i < 4; ++i) {
    verts[i].x = cx + ox[i] * c - oy[i] * s;
    verts[i].y = cy + ox[i] * s + oy[i] * c;
    verts[i].z = 0.0f;
    verts[i].rgba[0] = (u8)r;
    verts[i].rgba[1] = (u8)g;
    verts[i].rgba[2] = (u8)b;
    verts[i].rgba[3] = (u8)a;
    verts[i].u = us[i];
    verts[i].v = vs[i];
  }
  bdDrawPrimitive(BDPRIMTYPE_QUADLIST, verts, 4, BVERTTYPE_SINGLE);
}

int bdDrawFixedFlatSprite(float* centre, float xDim, float yDim, float ang, _TBTexture* texture, int uFlip, int vFlip,
                          int r, int g, int b, int a, _TBPrimVertex2D* destVerts, float zBias) {
  _TBPrimVertex2D local[4];
  _TBPrimVertex2D* v = destVerts ? destVerts : local;
  float sx, sy, depth;
  if (!ProjectCentre(centre, &sx, &sy, &depth)) return 0;
  // The sizes are half extents, because the corner factors are -1 and 1: an xDim of 10 at xRatio 1
  // covers 20 pixels, whatever the depth.
  const float hw = xDim * bViewInfo.xRatio, hh = yDim * bViewInfo.yRatio;
  // A zero angle skips the approximations and uses exactly 1 and 0.
  const float c = ang != 0.0f ? bmVanillaCosApprox(ang) : 1.0f;
  const float s = ang != 0.0f ? bmVanillaSinApprox(ang) : 0.0f;
  for (int i = 0; i < 4; ++i) {
    const float ox = kCornerX[i] * hw, oy = kCornerY[i] * hh;
    // With y down, these signs turn the sprite anticlockwise on the screen: at a quarter turn the
    // right-hand side points up.
    v[i].x = sx + ox * c + oy * s;
    v[i].y = sy - ox * s + oy * c;
    v[i].z = zBias - depth;
  }
  return FinishFlatSprite(v, texture, uFlip, vFlip, r, g, b, a, destVerts == nullptr);
}

int bdDrawFlatSprite(float* centre, float xDim, float yDim, float ang, _TBTexture* texture, int uFlip, int vFlip, int r,
                     int g, int b, int a, _TBPrimVertex2D* destVerts, float zBias) {
  const float point[4] = {centre[0], centre[1], centre[2], 1.0f};
  if (ang == 0.0f) {
    float xs = 0.0f, ys = 0.0f;
    if (bdWorldToScreenSizeXY(point, xDim, yDim, &xs, &ys) == 0.0f) return 0;
    // The sizes are already in screen units, so they are divided by the ratios that the fixed
    // sprite multiplies in again.
    return bdDrawFixedFlatSprite(centre, xs * bViewInfo.oneOverXRatio, ys * bViewInfo.oneOverYRatio, 0.0f, texture,
                                 uFlip, vFlip, r, g, b, a, destVerts, zBias);
  }
  _TBPrimVertex2D local[4];
  _TBPrimVertex2D* v = destVerts ? destVerts : local;
  float sx, sy, depth;
  if (!ProjectCentre(centre, &sx, &sy, &depth)) return 0;
  const float c = bmVanillaCosApprox(ang), s = bmVanillaSinApprox(ang);
  for (int i = 0; i < 4; ++i) {
    const float ox = kCornerX[i] * xDim, oy = kCornerY[i] * yDim;
    float dx = 0.0f, dy = 0.0f;
    // The offset is turned in world units and then scaled to the screen, the reverse of the fixed
    // sprite's order. A failure here can leave destVerts partly written.
    if (bdWorldToScreenSizeXY(point, ox * c + oy * s, -ox * s + oy * c, &dx, &dy) == 0.0f) return 0;
    v[i].x = sx + dx;
    v[i].y = sy + dy;
    v[i].z = zBias - depth;
  }
  return FinishFlatSprite(v, texture, uFlip, vFlip, r, g, b, a, destVerts == nullptr);
}
