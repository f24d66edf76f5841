// Sprites: textured rectangles drawn at once without a resource of their own. The 2D sprite is given
// by its corner, size and rotation in the current projection; the two camera-facing sprites are
// anchored at a world position, the flat sprite sized in world units (it shrinks with distance), the
// fixed flat sprite in screen units (it keeps its size). The world sprites report whether they are
// visible and can only compute their four screen vertices for a caller that batches them.
#pragma once
#include "bDisplay/primitive.h"
#include "bDisplay/texture.h"

/// The texture argument that keeps whatever texture stage 0 holds.
#define BSPRITE_KEEP_TEXTURE ((_TBTexture*)1)

/// Draws a w x h sprite whose corner with the smallest coordinates is (x, y), rotated by angle
/// (radians) about its centre, with texture coordinates 0 to u and 0 to v; texture NULL draws
/// untextured, BSPRITE_KEEP_TEXTURE with the texture bound now.
void bdDrawSprite2D(_TBTexture* texture, float x, float y, float w, float h, float angle, int r, int g, int b, int a,
                    float u, float v);
/// A camera-facing sprite of half-sizes xDim, yDim in world units at the world point centre (three
/// floats), rotated by ang. 0 when it is not visible (behind the camera, beyond the far plane, or
/// wholly off the viewport), else 1. With destVerts the four vertices are written there and nothing
/// is drawn (projection mode and texture stage untouched).
int bdDrawFlatSprite(float* centre, float xDim, float yDim, float ang, _TBTexture* texture, int uFlip, int vFlip, int r,
                     int g, int b, int a, _TBPrimVertex2D* destVerts, float zBias);
/// The same with xDim, yDim half-sizes in screen units (times the view's xRatio, yRatio).
int bdDrawFixedFlatSprite(float* centre, float xDim, float yDim, float ang, _TBTexture* texture, int uFlip, int vFlip,
                          int r, int g, int b, int a, _TBPrimVertex2D* destVerts, float zBias);
