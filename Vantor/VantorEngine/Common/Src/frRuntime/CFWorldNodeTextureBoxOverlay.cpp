// The nine-piece texture box: its record, its texture client and its drawing.
#include "frRuntime/CFWorldNodeTextureBoxOverlay.h"

#include <cstring>

#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "feCore/CFTextureResource.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldFileParser.h"
#include "frRuntime/CFWorldNodeOverlaySet.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "frRuntime/Runtime.h"

// Draws an overlay as a three by three grid of textured quads, so that the border keeps its
// thickness while the middle stretches with the box. ParseNode fills in the record,
// RegisterResourceClients turns the texture's CRC into a counted client, and Render rebuilds the
// vertices from both. Edits reach Render through the flags dirty, dirtySize and dirtyColour, so
// code that changes the outline has to set dirty. The node owns one reference on textureResource,
// given back when the clients are unregistered, when replication replaces it, or in the
// destructor.
static bool RecordCut(CFWorldFileParser* parser) { return !parser->fTokenFollows(); }

CFWorldNodeTextureBoxOverlay::CFWorldNodeTextureBoxOverlay()
    : CFWorldNodeOverlay(EFWORLDNODETYPE_OVERLAY, EFWORLDNODESUBTYPE_TEXTUREBOXOVERLAY),
      textureResource(nullptr),
      textureCRC(0),
      textureDeployLocation((EFDeployLocation)0),
      blendMode(4),
      dirty(1),
      outlineThickness(5.0f),
      outlineUV(0.5f),
      textureTime(0.0f),
      textureFixedFrame(-1) {
  memset(v, 0, sizeof v);
}

CFWorldNodeTextureBoxOverlay::~CFWorldNodeTextureBoxOverlay() {
  if (textureResource) textureResource->Release();
  textureResource = nullptr;
}

// Checks for a token before each read, so a short record fails the parse. The colour bytes wait in
// a local array: a failure part way leaves colour and its properties as they were, though the CRC,
// location or blend mode may already be replaced.
void CFWorldNodeTextureBoxOverlay::ParseNode(CFMode_World* world) {
  CFWorldNodeOverlay::ParseNode(world);
  if (world->parseStatus == EFPARSESTATUS_FAILED) return;
  CFWorldFileParser* parser = world;
  char token[65];
  if (RecordCut(parser)) return world->fFailParse("texture box record cut short");
  parser->fGetNextToken(token, sizeof token);
  textureCRC = bkStringLwrCRC(token, 0);
  if (RecordCut(parser)) return world->fFailParse("texture box record cut short");
  const int loc = parser->fGetNextInt();
  // Tested as an int, before the cast can produce an enum value outside the range.
  if (loc < 0 || loc >= EFDEPLOYLOCATION_NOOF) return world->fFailParse("texture box deploy location out of range");
  textureDeployLocation = (EFDeployLocation)loc;
  int c[4];
  for (int& b : c) {
    if (RecordCut(parser)) return world->fFailParse("texture box record cut short");
    b = parser->fGetNextInt();
    if (b < 0 || b > 255) return world->fFailParse("texture box colour out of range");
  }
  if (RecordCut(parser)) return world->fFailParse("texture box record cut short");
  blendMode = parser->fGetNextInt();
  if (RecordCut(parser)) return world->fFailParse("texture box record cut short");
  outlineThickness = parser->fGetNextFloat();
  if (RecordCut(parser)) return world->fFailParse("texture box record cut short");
  outlineUV = parser->fGetNextFloat();
  colour = {(unsigned char)c[0], (unsigned char)c[1], (unsigned char)c[2], (unsigned char)c[3]};
  // The scale is 1/128: a byte of 64 becomes 0.5, 128 becomes 1.0 and 255 about 1.992.
  for (int i = 0; i < 4; ++i) fePropertyInit(&properties[EFOVERLAYPROPERTY_R + i], (float)c[i] * 0.0078125f, 2);
  dirtyColour = 2;
  dirty = 1;
}

void CFWorldNodeTextureBoxOverlay::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                                                           unsigned int localPackageCRC) {
  CFWorldNode::RegisterResourceClients(worldPtr, globalPackageCRC, localPackageCRC);
  // A client already held is kept; registering again would overwrite the pointer and lose its
  // reference.
  if (textureResource) return;
  textureResource =
      frRegisterOverlayTexture(this, worldPtr, globalPackageCRC, localPackageCRC, textureCRC, textureDeployLocation);
}

void CFWorldNodeTextureBoxOverlay::UnregisterResourceClients() {
  if (textureResource) textureResource->Release();
  textureResource = nullptr;
  CFWorldNode::UnregisterResourceClients();
}

void CFWorldNodeTextureBoxOverlay::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNodeOverlay::fReplicateNodeData(destPtr);
  CFWorldNodeTextureBoxOverlay* d = dynamic_cast<CFWorldNodeTextureBoxOverlay*>(destPtr);
  if (!d) return;
  d->textureCRC = textureCRC;
  d->textureDeployLocation = textureDeployLocation;
  d->blendMode = blendMode;
  d->outlineThickness = outlineThickness;
  d->outlineUV = outlineUV;
  d->dirty = 1;
  // The new reference is taken before the destination's old one is released, since both may be the
  // same client.
  CFResourceClient* copy = frShareOrReplicateClient(textureResource);
  if (d->textureResource) d->textureResource->Release();
  d->textureResource = dynamic_cast<CFTextureResource*>(copy);
}

void CFWorldNodeTextureBoxOverlay::Render() {
  if (dirtyColour)
    for (_TBPrimVertex& vert : v) frOverlayVertexColour(&vert, colour);
  if (dirty) {
    // The same cuts serve both axes. An outlineUV of 0.25 gives 0, 0.25, 0.75, 1; the default 0.5
    // gives 0, 0.5, 0.5, 1, so the middle cell samples a single texture point.
    const float U[4] = {0.0f, outlineUV, 1.0f - outlineUV, 1.0f};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // Column i, row j owns four consecutive vertices: cell (2, 1) starts at 4 * 7 = 28.
        _TBPrimVertex* p = v + 4 * (3 * i + j);
        p[0].u = U[i], p[0].v = U[j];
        p[1].u = U[i], p[1].v = U[j + 1];
        p[2].u = U[i + 1], p[2].v = U[j + 1];
        p[3].u = U[i + 1], p[3].v = U[j];
      }
  }
  // The outline thickness shapes the positions too, so dirty also forces this step. It is cleared
  // only here, after both blocks have tested it.
  if (dirtySize || dirty) {
    const float w = size[0], h = size[1], t = outlineThickness;
    const float left = -w * pivot[0], top = pivot[1] * h, bottom = top - h;
    // A 100 by 40 box with pivot (0.5, 0.5) and thickness 5 gives X = -50, -45, 45, 50 and Y = 20,
    // 15, -15, -20; Y falls as the row number rises.
    const float X[4] = {left, left + t, left + w - t, left + w};
    const float Y[4] = {top, top - t, bottom + t, bottom};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        _TBPrimVertex* p = v + 4 * (3 * i + j);
        p[0].x = X[i], p[0].y = Y[j];
        p[1].x = X[i], p[1].y = Y[j + 1];
        p[2].x = X[i + 1], p[2].y = Y[j + 1];
        p[3].x = X[i + 1], p[3].y = Y[j];
        for (int k = 0; k < 4; ++k) p[k].z = 0.0f;
      }
    dirty = 0;
    dirtySize = 0;
  }
  bdSetProjectionMode(overlaySet && overlaySet->overlaySetMode == EFOVERLAYSETMODE_2D ? 0 : 1, 0);
  bdSetObjectMatrix(objectMatrix);
  // A state block replaces the individual states entirely; without one, dontSetRenderStates leaves
  // the current states in force.
  if (renderStates) {
    frSetRenderStateBlock(renderStates);
  } else if (!nodeFlags.dontSetRenderStates) {
    bdSetRenderState(4, 0, 0);
    bdSetRenderState(3, 0, 0);
    bdSetRenderState(2, 12, 0);
    // Blend mode 4 is the one value that switches state 6 off.
    bdSetRenderState(6, blendMode != 4 ? 1 : 0, 0);
    bdSetRenderState(10, (unsigned int)blendMode, 0);
    bdSetRenderState(5, 0, 0);
    bdSetRenderState(12, 1, 0);
  }
  _TBTexture* tex = textureResource ? textureResource->texturePtr : nullptr;
  if (tex) {
    if (textureFixedFrame >= 0) {
      textureResource->SetFrame(textureFixedFrame);
    } else {
      textureTime = frOverlayComposedTime(this);
      textureResource->SetFrameByTime(textureTime);
    }
    // lastTexture is shared by the overlays, so consecutive ones with the same texture bind it
    // once.
    if (tex != CFWorldNodeOverlaySet::lastTexture) {
      bdSetTexture(0, tex);
      CFWorldNodeOverlaySet::lastTexture = tex;
    }
  }
  bdDrawPrimitive(BDPRIMTYPE_QUADLIST_RING, v, 36);
}
