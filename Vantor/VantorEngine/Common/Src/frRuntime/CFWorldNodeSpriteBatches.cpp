// Sprite batches: their texture clients, their bounds and their drawing as screen quads.
#include "frRuntime/CFWorldNodeSpriteBatches.h"

#include <cmath>

#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "bDisplay/sprite.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/heap.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFTextureResource.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/Runtime.h"

// Draws batches of sprites as quads in the foreground pass, one texture and blend mode to a batch.
// RegisterResourceClients gives each batch its texture client, and CalculateBounds encloses the
// sprites. Render_Foreground builds each batch's corners in the world's shared spriteVertices
// buffer and draws them before the next batch overwrites it. Visibility testing is off, so the
// node counts as visible from the start.
CFWorldNodeSpriteBatches::CFWorldNodeSpriteBatches()
    : CFWorldNodeAdvanced(EFWORLDNODETYPE_SPRITEBATCHES, EFWORLDNODESUBTYPE_FIRST), batches(nullptr), noofBatches(0) {
  nodeFlags.visible = 1;
  nodeFlags.enabled = 1;
  nodeFlags.isStatic = 1;
  pollFlags.renderForeground = 1;
  pollFlags.visibleThisFrame = 1;
  pollFlags.testVisibility = 0;
}

CFWorldNodeSpriteBatches::~CFWorldNodeSpriteBatches() {
  for (int b = 0; b < noofBatches && batches; ++b) {
    if (batches[b].texture) batches[b].texture->Release();
    batches[b].texture = nullptr;
  }
}

void CFWorldNodeSpriteBatches::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                                                       unsigned int localPackageCRC) {
  CFWorldNode::RegisterResourceClients(worldPtr, globalPackageCRC, localPackageCRC);
  for (int b = 0; b < noofBatches; ++b) {
    TFSpriteBatch& batch = batches[b];
    // A batch that already has its client keeps it, so registering twice adds no second reference;
    // a CRC of 0 means the batch has no texture.
    if (batch.texture || !batch.textureCrc) continue;
    CFResourceClient* client = new ("File", 0, 0x1001) CFTextureResource(0, batch.textureCrc);
    // The returned client replaces the one passed in, as registration may hand back a different
    // object; the batch must keep that one.
    client = fRegisterResourceClientEx(client, worldPtr, globalPackageCRC, localPackageCRC,
                                       batch.textureDeployLocation, 1);
    batch.texture = dynamic_cast<CFTextureResource*>(client);
  }
}

void CFWorldNodeSpriteBatches::UnregisterResourceClients() {
  for (int b = 0; b < noofBatches; ++b) {
    if (batches[b].texture) batches[b].texture->Release();
    // Nulling the pointer lets a later registration fetch the texture again and keeps the
    // destructor from releasing it a second time.
    batches[b].texture = nullptr;
  }
  CFWorldNode::UnregisterResourceClients();
}

// Returns 0 and leaves the box alone when the node has a custom one, otherwise 1.
int CFWorldNodeSpriteBatches::CalculateBounds() {
  if (nodeFlags.customBoundingBox) return 0;
  bool first = true;
  for (int b = 0; b < noofBatches; ++b)
    for (int s = 0; s < batches[b].noofSprites; ++s) {
      const TFSpriteEntry& e = batches[b].sprites[s];
      // The depth axis borrows the width. The full size is taken to either side, so a sprite of
      // width 2 at x = 5 spans 3 to 7.
      const float half[3] = {e.width, e.height, e.width};
      for (int a = 0; a < 3; ++a) {
        const float lo = e.worldPos[a] - half[a], hi = e.worldPos[a] + half[a];
        if (first || lo < bounds.min[a]) bounds.min[a] = lo;
        if (first || hi > bounds.max[a]) bounds.max[a] = hi;
      }
      first = false;
    }
  // With no sprites at all, the box collapses to the origin instead of keeping old values.
  if (first)
    for (int a = 0; a < 3; ++a) bounds.min[a] = bounds.max[a] = 0.0f;
  float extent[3];
  // The radius is measured from the origin, not from the middle of the box, using the farther side
  // on each axis. A box from (-3, 0, 0) to (1, 4, 0) gives extents 3, 4 and 0 and a radius of 5.
  for (int a = 0; a < 3; ++a) extent[a] = fmaxf(fabsf(bounds.min[a]), fabsf(bounds.max[a]));
  boundingRadius = sqrtf(extent[0] * extent[0] + extent[1] * extent[1] + extent[2] * extent[2]);
  return 1;
}

void CFWorldNodeSpriteBatches::Render_Foreground(TFRoomViewInfo*) {
  if (noofBatches <= 0) return;
  CFMode_World* world = sector ? sector->world : nullptr;
  if (!world || !world->spriteVertices) return;
  if (renderStates) {
    if (!nodeFlags.dontSetRenderStates) frSetRenderStateBlock(renderStates);
  } else if (!nodeFlags.dontSetRenderStates) {
    bdSetRenderState(2, 12, 0);
    bdSetRenderState(10, 0, 0);
    bdSetRenderState(6, 1, 0);
    bdSetRenderState(5, 0, 0);
    bdSetRenderState(7, 2, 0);
    bdSetRenderState(3, 0, 0);
  }
  // Sprite positions are already in world space, so no node matrix may be applied on top.
  bdSetIdentityObjectMatrix();
  const int capacity = world->noofSpriteVertices;  // a batch past it is cut
  _TBTexture* lastTexture = nullptr;
  // Tells "nothing set yet" from "null set": without it a first batch with no texture would match
  // the initial null and draw with whatever was bound before.
  bool anyTexture = false;
  int lastBlend = -1;
  bool anyBlend = false;
  for (int b = 0; b < noofBatches; ++b) {
    const TFSpriteBatch& batch = batches[b];
    // Set again for each batch, because drawing the previous one left the mode at 2 while the
    // corners are built under mode 1.
    bdSetProjectionMode(1, 0);
    _TBTexture* tex = batch.texture ? batch.texture->texturePtr : nullptr;
    if (!anyTexture || tex != lastTexture) {
      bdSetTexture(0, tex);
      lastTexture = tex;
      anyTexture = true;
    }
    // The blend states are touched only when the mode changes, and not at all if the node leaves
    // render states alone.
    if ((!anyBlend || batch.alphaBlendMode != lastBlend) && !nodeFlags.dontSetRenderStates) {
      if (batch.alphaBlendMode == 4) {
        bdSetRenderState(6, 0, 0);
        bdSetRenderState(5, 1, 0);
      } else {
        bdSetRenderState(10, (unsigned int)batch.alphaBlendMode, 0);
        bdSetRenderState(6, 1, 0);
        bdSetRenderState(5, 0, 0);
      }
      lastBlend = batch.alphaBlendMode;
      anyBlend = true;
    }
    _TBPrimVertex2D* dest = (_TBPrimVertex2D*)world->spriteVertices;
    int count = 0;
    // A sprite is taken only if all four of its corners fit: a capacity of 10 holds two sprites.
    for (int s = 0; s < batch.noofSprites && count + 4 <= capacity; ++s) {
      TFSpriteEntry& e = batch.sprites[s];
      // When this returns 0 nothing advances, so the next sprite reuses the same four slots and no
      // gap is left in the quad list.
      if (bdDrawFlatSprite(e.worldPos, e.width * 0.5f, e.height * 0.5f, e.angleRadians, nullptr, e.uFlip, e.vFlip, e.r,
                           e.g, e.b, e.a, dest, e.zBias)) {
        dest += 4;
        count += 4;
      }
    }
    if (count > 0) {
      bdSetProjectionMode(2, 0);
      bdDrawPrimitive(BDPRIMTYPE_QUADLIST_RING, world->spriteVertices, count, BVERTTYPE_SINGLE2D);
    }
  }
}
