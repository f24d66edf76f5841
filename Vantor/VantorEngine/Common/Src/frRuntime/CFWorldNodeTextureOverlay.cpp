// The texture overlay and the pie chart: the record, the texture client, and the drawing of the quad
// or of the chart's sector.
#include "frRuntime/CFWorldNodeTextureOverlay.h"

#include <cmath>
#include <cstring>

#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFTextureResource.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldFileParser.h"
#include "frRuntime/CFWorldNodeOverlaySet.h"
#include "frRuntime/CFWorldSector.h"
#include "qexp_PieChartOverlay.h"
#include "frRuntime/Runtime.h"

// Draws a textured quad, or a pie chart sector cut from the same kind of picture, and supplies the
// colour, time and texture client helpers that the texture box uses as well. A record or a caller
// provides the texture and its UV range, registration finds or creates the client, and Render
// refreshes the stale vertex data before setting states, choosing a frame and binding. Texture
// clients are reference counted: the sharing and registering helpers hand their caller a
// reference, which the node later releases. Binding goes through the shared lastTexture, which
// must be cleared when a bind has to be repeated.
static bool RecordCut(CFWorldFileParser* parser) { return !parser->fTokenFollows(); }

void frOverlayVertexColour(_TBPrimVertex* v, const TFOverlayColour& c) {
  v->rgba[0] = c.r;
  v->rgba[1] = c.g;
  v->rgba[2] = c.b;
  v->rgba[3] = c.a;
}

// Without a parent overlay the node's own time value is used directly; with one, the two time
// properties are composed, so a child's animation follows its parent's.
float frOverlayComposedTime(CFWorldNodeOverlay* o) {
  _TFProperty* own = &o->properties[EFOVERLAYPROPERTY_TIME];
  if (!o->parentOverlay) return own->value;
  return fePropertyCompose(own, &o->parentOverlay->properties[EFOVERLAYPROPERTY_TIME]);
}

// The caller receives a reference to release in either case: one more on the same client when
// sharing is allowed, otherwise a replica. Null passes through as null.
CFResourceClient* frShareOrReplicateClient(CFResourceClient* client) {
  if (!client) return nullptr;
  if (client->clientFlags.allowSharing) {
    client->AddRef();
    return client;
  }
  return client->ReplicateResourceClient(nullptr, nullptr);
}

// Looks for an existing client before making one, so nodes naming the same texture can use the
// same client. Returns null when there is no resource handler.
CFTextureResource* frRegisterOverlayTexture(CFWorldNode* node, CFMode_World* worldPtr, unsigned int globalPackageCRC,
                                            unsigned int localPackageCRC, unsigned int textureCRC,
                                            EFDeployLocation location) {
  (void)node;
  if (!feResourceHandler) return nullptr;
  CFResourceClient* client = feResourceHandler->FindResourceClientEx(
      textureCRC, EFRESCLIENT_TEXTURE, worldPtr, globalPackageCRC, localPackageCRC, location, 1, 0);
  if (client) {
    // A found client belongs to others too, so the node takes its own reference.
    client->AddRef();
  } else {
    client = new ("File", 0, 0x1001) CFTextureResource(0, textureCRC);
    // The pointer returned by registration replaces the new one and is what the caller keeps.
    client = fRegisterResourceClientEx(client, worldPtr, globalPackageCRC, localPackageCRC, location, 1);
  }
  // The lookup returns a general client; one of another class comes out as null here.
  return dynamic_cast<CFTextureResource*>(client);
}

/// The record's texture name, deploy location and colour; 0 when it is malformed (the parse failed).
static int ParseTextureAndColour(CFMode_World* world, const char* what, unsigned int* crc, EFDeployLocation* location,
                                 int colour[4]) {
  CFWorldFileParser* parser = world;
  char token[65];
  // fFailParse returns nothing, so the comma expression supplies the 0 that tells the caller to
  // stop.
  if (RecordCut(parser)) return world->fFailParse(what), 0;
  parser->fGetNextToken(token, sizeof token);
  *crc = bkStringLwrCRC(token, 0);
  if (RecordCut(parser)) return world->fFailParse(what), 0;
  const int loc = parser->fGetNextInt();
  if (loc < 0 || loc >= EFDEPLOYLOCATION_NOOF) {
    bkPrintf("*** ERROR picture overlay: deploy location %d out of range\n", loc);
    return world->fFailParse(what), 0;
  }
  *location = (EFDeployLocation)loc;
  // The name and location are stored by now, so a bad colour leaves those two outputs changed; the
  // caller must go by the return value.
  for (int i = 0; i < 4; ++i) {
    if (RecordCut(parser)) return world->fFailParse(what), 0;
    colour[i] = parser->fGetNextInt();
    if (colour[i] < 0 || colour[i] > 255) {
      bkPrintf("*** ERROR picture overlay: colour byte %d out of range\n", colour[i]);
      return world->fFailParse(what), 0;
    }
  }
  return 1;
}

// --- Texture overlay ------------------------------------------------------------------------------

CFWorldNodeTextureOverlay::CFWorldNodeTextureOverlay()
    : CFWorldNodeOverlay(EFWORLDNODETYPE_OVERLAY, EFWORLDNODESUBTYPE_TEXTUREOVERLAY),
      textureResource(nullptr),
      texture(nullptr),
      textureCRC(0),
      textureDeployLocation((EFDeployLocation)0),
      blendMode(4),
      uMin(0.0f),
      uMax(0.0f),
      vMin(0.0f),
      vMax(0.0f),
      dirtyUVs(1),
      textureTime(0.0f),
      textureFixedFrame(-1) {
  memset(v, 0, sizeof v);
}

CFWorldNodeTextureOverlay::~CFWorldNodeTextureOverlay() {
  if (textureResource) textureResource->Release();
  textureResource = nullptr;
}

// The colour stays in a local array until the UV range has been read, so a record cut short does
// not touch the node's colour or its properties.
void CFWorldNodeTextureOverlay::ParseNode(CFMode_World* world) {
  CFWorldNodeOverlay::ParseNode(world);
  if (world->parseStatus == EFPARSESTATUS_FAILED) return;
  CFWorldFileParser* parser = world;
  int c[4];
  if (!ParseTextureAndColour(world, "texture overlay record malformed", &textureCRC, &textureDeployLocation, c)) return;
  if (RecordCut(parser)) return world->fFailParse("texture overlay record cut short");
  blendMode = parser->fGetNextInt();
  float r[4];
  for (float& f : r) {
    if (RecordCut(parser)) return world->fFailParse("texture overlay record cut short");
    f = parser->fGetNextFloat();
  }
  // The record holds both u values and then both v values, whereas SetUVs takes corner pairs: u1,
  // v1, u2, v2.
  uMin = r[0], uMax = r[1], vMin = r[2], vMax = r[3];
  dirtyUVs = 1;
  colour = {(unsigned char)c[0], (unsigned char)c[1], (unsigned char)c[2], (unsigned char)c[3]};
  // The scale here is 1/127: byte 127 becomes exactly 1.0 and 255 about 2.008.
  for (int i = 0; i < 4; ++i) fePropertyInit(&properties[EFOVERLAYPROPERTY_R + i], (float)c[i] / 127.0f, 2);
  dirtyColour = 2;
}

void CFWorldNodeTextureOverlay::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                                                        unsigned int localPackageCRC) {
  CFWorldNode::RegisterResourceClients(worldPtr, globalPackageCRC, localPackageCRC);
  if (textureResource) return;
  textureResource =
      frRegisterOverlayTexture(this, worldPtr, globalPackageCRC, localPackageCRC, textureCRC, textureDeployLocation);
}

void CFWorldNodeTextureOverlay::UnregisterResourceClients() {
  if (textureResource) textureResource->Release();
  textureResource = nullptr;
  // Render prefers this raw pointer to the resource, so it is dropped together with the client. No
  // reference is released for it.
  texture = nullptr;
  CFWorldNode::UnregisterResourceClients();
}

void CFWorldNodeTextureOverlay::SetUVs(float u1, float v1, float u2, float v2) {
  uMin = u1, vMin = v1, uMax = u2, vMax = v2;
  dirtyUVs = 1;
}

// Takes a reference of its own, so the caller keeps the one it had. Passing null removes the
// texture.
void CFWorldNodeTextureOverlay::SetTexture(CFTextureResource* texRes) {
  // Adding before releasing keeps the resource alive when texRes is the one already held.
  if (texRes) texRes->AddRef();
  if (textureResource) textureResource->Release();
  // A raw texture left in place would hide the new resource, because Render looks at it first.
  texture = nullptr;
  textureResource = texRes;
}

void CFWorldNodeTextureOverlay::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNodeOverlay::fReplicateNodeData(destPtr);
  CFWorldNodeTextureOverlay* d = dynamic_cast<CFWorldNodeTextureOverlay*>(destPtr);
  if (!d) return;
  d->textureCRC = textureCRC;
  d->textureDeployLocation = textureDeployLocation;
  d->blendMode = blendMode;
  d->uMin = uMin, d->uMax = uMax, d->vMin = vMin, d->vMax = vMax;
  d->textureTime = textureTime;
  d->textureFixedFrame = textureFixedFrame;
  d->dirtyUVs = 1;
  d->colour = colour;
  const unsigned char bytes[4] = {colour.r, colour.g, colour.b, colour.a};
  // The copy's colour properties are initialised anew from the bytes, replacing whatever the base
  // replication put there.
  for (int i = 0; i < 4; ++i) fePropertyInit(&d->properties[EFOVERLAYPROPERTY_R + i], bytes[i] / 127.0f, 2);
  CFResourceClient* copy = frShareOrReplicateClient(textureResource);
  if (d->textureResource) d->textureResource->Release();
  d->textureResource = dynamic_cast<CFTextureResource*>(copy);
}

// Takes a texture and a parent from the parameter block. Nothing changes when the block or its
// texture is null; with a texture but no overlay set to be found, the texture is kept and the node
// is not attached.
void CFWorldNodeTextureOverlay::InitialiseFromStructure(void* params) {
  _TTextureOverlayParams* p = (_TTextureOverlayParams*)params;
  if (!p || !p->textureResource) return;
  CFResourceClient* copy = frShareOrReplicateClient(p->textureResource);
  if (textureResource) textureResource->Release();
  textureResource = dynamic_cast<CFTextureResource*>(copy);
  CFWorldNodeOverlaySet* set = dynamic_cast<CFWorldNodeOverlaySet*>(p->parentOverlay);
  // The given parent may be the set itself or an overlay inside one. In the second case the
  // overlay's set becomes the parent, not the overlay.
  if (CFWorldNodeOverlay* o = set ? nullptr : dynamic_cast<CFWorldNodeOverlay*>(p->parentOverlay)) set = o->overlaySet;
  if (!set) return;
  parent = set;
  set->AddOverlay(this);
}

/// Render states 4, 3, 2, 6, 10, 5 and 12 of a picture overlay, or its block.
static void PictureStates(CFWorldNode* node, unsigned int wrap, int blendMode, bool setLighting4) {
  if (node->renderStates) {
    frSetRenderStateBlock(node->renderStates);
    return;
  }
  // Reached only without a block: a node with this flag draws with whatever states are current.
  if (node->nodeFlags.dontSetRenderStates) return;
  // The pie chart passes false and so leaves state 4 as it finds it.
  if (setLighting4) bdSetRenderState(4, 0, 0);
  bdSetRenderState(3, 0, 0);
  bdSetRenderState(2, wrap, 0);
  bdSetRenderState(6, blendMode != 4 ? 1 : 0, 0);
  bdSetRenderState(10, (unsigned int)blendMode, 0);
  bdSetRenderState(5, 0, 0);
  bdSetRenderState(12, 1, 0);
}

/// Binds tex on stage 0 unless it is the one last bound by an overlay.
static void BindOnce(_TBTexture* tex) {
  // A null texture leaves both the binding and lastTexture unchanged.
  if (!tex || tex == CFWorldNodeOverlaySet::lastTexture) return;
  bdSetTexture(0, tex);
  CFWorldNodeOverlaySet::lastTexture = tex;
}

// Colours, UVs and positions are refreshed separately, each under its own flag, so moving the UVs
// does not recompute the corners. dirtyColour is only read here, not cleared.
void CFWorldNodeTextureOverlay::Render() {
  if (dirtyColour)
    for (_TBPrimVertex& vert : v) frOverlayVertexColour(&vert, colour);
  if (dirtyUVs) {
    // Strip order is top left, bottom left, top right, bottom right, matching the positions below;
    // the two triangles share the edge between vertices 1 and 2.
    v[0].u = uMin, v[0].v = vMin;
    v[1].u = uMin, v[1].v = vMax;
    v[2].u = uMax, v[2].v = vMin;
    v[3].u = uMax, v[3].v = vMax;
    dirtyUVs = 0;
  }
  if (dirtySize) {
    const float w = size[0], h = size[1];
    // The pivot is a fraction of the size, and the node's origin lies on it. A 64 by 32 quad with
    // pivot (0, 0) spans x 0 to 64 and y 0 to -32; pivot (0, 1) spans y 32 to 0.
    const float left = -w * pivot[0], right = left + w, top = pivot[1] * h, bottom = top - h;
    v[0].x = left, v[0].y = top;
    v[1].x = left, v[1].y = bottom;
    v[2].x = right, v[2].y = top;
    v[3].x = right, v[3].y = bottom;
    for (_TBPrimVertex& vert : v) vert.z = 0.0f;
    dirtySize = 0;
  }
  bdSetProjectionMode(overlaySet && overlaySet->overlaySetMode == EFOVERLAYSETMODE_2D ? 0 : 1, 0);
  bdSetObjectMatrix(objectMatrix);
  // Each axis picks one of two bits according to its upper limit. uMax 2 with vMax 1 gives 1 | 8 =
  // 9; both at or below 1 give 4 | 8 = 12.
  const unsigned int wrap = (uMax > 1.0f ? 1u : 4u) | (vMax > 1.0f ? 2u : 8u);
  PictureStates(this, wrap, blendMode, true);

  _TBTexture* tex = texture;
  if (texture) {
    if (textureFixedFrame < 0) {
      textureTime = frOverlayComposedTime(this);
      // The raw texture call takes whole milliseconds: a time of 1.5 is passed as 1500.
      bdSetTextureFrameByTime(texture, (int)(textureTime * 1000.0f));
    } else {
      bdSetTextureFrame(texture, textureFixedFrame);
    }
  } else if (textureResource && textureResource->texturePtr) {
    tex = textureResource->texturePtr;
    if (textureResource->noofFrames > 1) {
      // The frame is about to change while texturePtr may compare equal to the last one bound;
      // clearing the record makes BindOnce bind again.
      CFWorldNodeOverlaySet::lastTexture = nullptr;
      if (textureFixedFrame < 0) {
        textureTime = frOverlayComposedTime(this);
        textureResource->SetFrameByTime(textureTime);
      } else {
        textureResource->SetFrame(textureFixedFrame);
      }
    }
  }
  BindOnce(tex);
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, v, 4);
}

// --- Pie chart ------------------------------------------------------------------------------------

void CFWorldNodePieChartOverlay::Render() {
  // The vertices are written into a buffer lent by the world, so a chart outside any sector draws
  // nothing.
  CFMode_World* world = sector ? sector->world : nullptr;
  if (!world) return;
  const CECPieChartOverlay* ec = dynamic_cast<const CECPieChartOverlay*>(entityClass);
  // Without a pie chart entity class the full circle is drawn.
  const float minAngle = ec ? ec->minAngle : 0.0f;
  const float maxAngle = ec ? ec->maxAngle : 360.0f;
  int available = 0;
  _TBPrimVertex* out = (_TBPrimVertex*)world->Lock3DVertexBuffer(&available, 16);
  if (!out) return;
  // The worst case is four quadrants of three vertices. The buffer is locked by now, so even this
  // early exit has to unlock it, with a count of zero.
  if (available < 12) {
    world->UnlockAndDraw3DVertexBuffer(0, BDPRIMTYPE_TRIANGLELIST, (char*)"3D Verts");
    return;
  }
  const float w = size[0], h = size[1];
  // The rectangle's centre relative to the pivot: a 100 by 100 chart with pivot (0, 0) has its
  // centre at (50, -50).
  const float cx = (0.5f - pivot[0]) * w, cy = (pivot[1] - 0.5f) * h;
  // Half the diagonal of a unit square, so the point at 45 degrees lands on the rectangle's
  // corner: 0.7071 * 0.7071 = 0.5 along each axis.
  const float r = 0.70710678f;
  const float toRadians = 3.14159265358979f / 180.0f;
  int used = 0;
  auto put = [&](float x, float y, float u, float tv) {
    _TBPrimVertex* p = out + used++;
    // The buffer's old contents are unknown, so fields not assigned below are cleared first.
    memset(p, 0, sizeof *p);
    p->x = x, p->y = y, p->z = 0.0f;
    p->u = u, p->v = tv;
    frOverlayVertexColour(p, colour);
  };
  auto point = [&](float degrees) {
    const float a = degrees * toRadians;
    // Zero degrees points up along y and angles grow towards positive x. Position and UV use the
    // same offsets from the centre, so the picture stays still while the sector's limits move.
    put(cx + sinf(a) * r * w, cy + cosf(a) * r * h, 0.5f + sinf(a) * r, 0.5f + cosf(a) * r);
  };
  // One triangle per quadrant touched, with a straight outer edge. For 30 to 200 degrees the
  // pieces are 30-90, 90-180 and 180-200, and the fourth quadrant ends the loop: nine vertices.
  for (int q = 0; q < 4; ++q) {
    const float s = 90.0f * (float)q;
    if (!(maxAngle >= s)) break;
    if (minAngle > s + 90.0f) continue;
    // Clamping to the quadrant also cuts off limits below 0 or above 360.
    const float a0 = minAngle > s ? minAngle : s;
    const float a1 = maxAngle < s + 90.0f ? maxAngle : s + 90.0f;
    put(cx, cy, 0.5f, 0.5f);
    point(a0);
    point(a1);
  }
  bdSetProjectionMode(0, 0);
  bdSetObjectMatrix(objectMatrix);
  PictureStates(this, 12, blendMode, false);
  _TBTexture* tex = textureResource ? textureResource->texturePtr : nullptr;
  if (tex && textureResource->noofFrames > 1) {
    if (textureFixedFrame >= 0) {
      textureResource->SetFrame(textureFixedFrame);
    } else {
      textureTime = frOverlayComposedTime(this);
      textureResource->SetFrameByTime(textureTime);
    }
  }
  BindOnce(tex);
  world->UnlockAndDraw3DVertexBuffer(used, BDPRIMTYPE_TRIANGLELIST, (char*)"3D Verts");
}
