// The portal node: its record, its plane and corners, the distance fade, the per-portal visibility
// test of the portal walk and the crossing tests of movers.
#include "frRuntime/CFWorldNodePortal.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"
#include "feCore/CFCamera.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/Runtime.h"

// Expands to the last three arguments of bkHeapAlloc, so both places that allocate a quad use the
// same ones.
#define PORTAL_ARRAY_TAG "File", 0, 0x2001

CFWorldNodePortal::CFWorldNodePortal()
    : CFWorldNodeAdvanced(EFWORLDNODETYPE_PORTAL, EFWORLDNODESUBTYPE_FIRST),
      plane(EFPLANEID_XZ),
      roomInFront(nullptr),
      roomBehind(nullptr),
      renderVerts(nullptr),
      maxVisibleDistance(0.0f),
      fadeStartDistance(0.0f),
      targetPortal(nullptr) {
  portalFlags.allFlags = 0x00080000u;
  for (int i = 0; i < EFPORTALAREATYPES; ++i) uMin[i] = uMax[i] = vMin[i] = vMax[i] = 0.0f;
  memset(normal, 0, sizeof normal);
  memset(worldCorners, 0, sizeof worldCorners);
  memset(fadeColour, 0, sizeof fadeColour);
  // Identity matrices leave points where they are until PostLoadFixup finds a target portal.
  memcpy(teleportTransform, bIdentityMatrix, sizeof(TBMatrix));
  memcpy(teleportTransformInverse, bIdentityMatrix, sizeof(TBMatrix));
  frustum.Setup(nullptr);
}

// Each portal owns its quad; fReplicateNodeData gives a copy its own allocation, so freeing here
// can't affect another portal.
CFWorldNodePortal::~CFWorldNodePortal() {
  if (renderVerts) bkHeapFree(renderVerts);
  renderVerts = nullptr;
}

// --- The record ----------------------------------------------------------------------------------

void CFWorldNodePortal::ParseNode(CFMode_World* world) {
  // The reads follow the record's field order, with the base class's part first. Adding, dropping
  // or moving one shifts all the fields after it.
  CFWorldNodeAdvanced::ParseNode(world);
  CFWorldFileParser* parser = world;
  for (int a = 0; a < EFPORTALAREATYPES; ++a) {
    uMin[a] = parser->fGetNextFloat();
    vMin[a] = parser->fGetNextFloat();
    uMax[a] = parser->fGetNextFloat();
    vMax[a] = parser->fGetNextFloat();
  }
  const int planeId = parser->fGetNextInt();
  // An id out of range becomes EFPLANEID_NONE, which has a zero normal and puts all four corners
  // at the portal's origin.
  plane = planeId >= EFPLANEID_XZ && planeId <= EFPLANEID_NONE ? (EFPlaneId)planeId : EFPLANEID_NONE;
  portalFlags.transparentFromFront = parser->fGetNextInt() & 1;
  portalFlags.transparentFromRear = parser->fGetNextInt() & 1;
  portalFlags.passableFromFront = parser->fGetNextInt() & 1;
  portalFlags.passableFromRear = parser->fGetNextInt() & 1;
  roomBehind = nullptr;
  roomBehindCRC = parser->fGetNextHex8(0);
  // The record stores the opposite sense: 0 means that portals on that side can be seen.
  portalFlags.canSeePortalsBehind = parser->fGetNextInt() == 0;
  roomInFront = nullptr;
  roomInFrontCRC = parser->fGetNextHex8(0);
  portalFlags.canSeePortalsInFront = parser->fGetNextInt() == 0;
  portalFlags.hasTransform = parser->fGetNextInt() & 1;
  targetPortal = nullptr;
  // The target's CRC is in the record only when the transform flag is set; reading it regardless
  // would swallow the next field.
  if (portalFlags.hasTransform) targetPortalCRC = parser->fGetNextHex8(0);
  portalFlags.eitherSideCantSee = parser->fGetNextInt() & 1;
  // Needs the plane id read above, and the transform if there is one.
  UpdateNormal();
  maxVisibleDistance = parser->fGetNextFloat();
  portalFlags.hasMaxViewDistance = maxVisibleDistance > 0.0f;
  fadeStartDistance = parser->fGetNextFloat();
  portalFlags.fadesToColour = fadeStartDistance > 0.0f;
  // Has to come before fBuildFadeQuad, which copies the corners into the vertices.
  UpdateWorldCorners();
  if (portalFlags.fadesToColour) {
    for (int i = 0; i < 3; ++i) fadeColour[i] = (unsigned char)parser->fGetNextInt();
    fBuildFadeQuad();
  }
  // Tested after the fade quad is built, since that step can switch the distance limit on. Portals
  // without a limit need no update.
  if (portalFlags.hasMaxViewDistance) SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
  world->worldFlags.usingPortalVisibility = 1;
  world->worldFlags.testPortalCrossing = 1;
}

/// The fade quad over the rectangle as a triangle strip (corners 0, 1, 3, 2), in the colour, alpha 0.
static void FillFadeQuad(_TBPrimVertex* verts, const float (*corners)[4], const unsigned char* colour) {
  // The corners run round the rectangle, while a strip needs them in zigzag: this order gives the
  // triangles 0, 1, 3 and 1, 3, 2, which together cover it.
  static const int order[4] = {0, 1, 3, 2};
  for (int i = 0; i < 4; ++i) {
    _TBPrimVertex& v = verts[i];
    memset(&v, 0, sizeof v);
    v.x = corners[order[i]][0];
    v.y = corners[order[i]][1];
    v.z = corners[order[i]][2];
    v.rgba[0] = colour[0], v.rgba[1] = colour[1], v.rgba[2] = colour[2], v.rgba[3] = 0;
  }
}

// A fade without a visible distance takes the fade start as its limit, which turns the fade into a
// sudden switch from clear to opaque at that distance.
void CFWorldNodePortal::fBuildFadeQuad() {
  if (!portalFlags.hasMaxViewDistance) {
    portalFlags.hasMaxViewDistance = 1;
    maxVisibleDistance = fadeStartDistance;
  }
  if (!renderVerts) renderVerts = (_TBPrimVertex*)bkHeapAlloc(4 * sizeof(_TBPrimVertex), PORTAL_ARRAY_TAG);
  // The fourth byte is the current fade level, kept equal to the alpha in the vertices; Update
  // compares against it to detect a change.
  fadeColour[3] = 0;
  if (renderVerts) FillFadeQuad(renderVerts, worldCorners, fadeColour);
}

// A zero CRC, a missing world or a node that is not a room gives null, which leaves that side of
// the portal without a room.
static CFWorldNodeRoom* FindRoom(CFMode_World* world, unsigned int crc) {
  CFWorldNode* node = world && crc ? world->FindNodeByCrc(crc, nullptr, 1) : nullptr;
  return node && node->type == EFWORLDNODETYPE_ROOM ? dynamic_cast<CFWorldNodeRoom*>(node) : nullptr;
}

// Turns the CRCs from the record or from InitialiseFromStructure into pointers, in pass 0 only.
void CFWorldNodePortal::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeAdvanced::PostLoadFixup(worldPtr, passNumber);
  if (passNumber != 0) return;
  // Both CRCs are copied before either pointer is written, so the lookups don't depend on the CRC
  // fields surviving those writes.
  const unsigned int frontCRC = roomInFrontCRC, behindCRC = roomBehindCRC;
  roomInFront = FindRoom(worldPtr, frontCRC);
  roomBehind = FindRoom(worldPtr, behindCRC);
  if (!portalFlags.hasTransform) return;
  const unsigned int targetCRC = targetPortalCRC;
  CFWorldNode* node = worldPtr && targetCRC ? worldPtr->FindNodeByCrc(targetCRC, nullptr, 1) : nullptr;
  targetPortal = node && node->type == EFWORLDNODETYPE_PORTAL ? dynamic_cast<CFWorldNodePortal*>(node) : nullptr;
  // Without a target there is nothing to show through it: it is drawn as a plain portal.
  if (!targetPortal || !transform || !targetPortal->transform) {
    targetPortal = nullptr;
    portalFlags.hasTransform = 0;
    return;
  }
  TBMatrix inverse, target;
  transform->GetInverseMatrix(inverse);
  targetPortal->transform->GetMatrix(target);
  // Takes a world point into this portal's local space and out again at the target. With this
  // portal at x = 10 and the target at x = 50, both unrotated, x = 12 becomes local 2 and then 52.
  bmGCMatMultiply44(teleportTransform, target, inverse);
  bmVanillaMatInverseNonSingular(teleportTransformInverse, teleportTransform);
}

// Fills in only the links and flags, replacing the flag word as a whole. The pointers stay null
// until PostLoadFixup resolves the CRCs; extents, plane and distances are not touched.
void CFWorldNodePortal::InitialiseFromStructure(void* params) {
  if (!params) return;
  const _TPortalParams* p = (const _TPortalParams*)params;
  roomInFront = nullptr;
  roomInFrontCRC = p->roomInFrontCRC;
  roomBehind = nullptr;
  roomBehindCRC = p->roomBehindCRC;
  targetPortal = nullptr;
  targetPortalCRC = p->targetPortalCRC;
  portalFlags.allFlags = p->portalFlags;
}

void CFWorldNodePortal::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNodeAdvanced::fReplicateNodeData(destPtr);
  CFWorldNodePortal* dest = dynamic_cast<CFWorldNodePortal*>(destPtr);
  if (!dest) return;
  for (int a = 0; a < EFPORTALAREATYPES; ++a) {
    dest->uMin[a] = uMin[a], dest->uMax[a] = uMax[a];
    dest->vMin[a] = vMin[a], dest->vMax[a] = vMax[a];
  }
  dest->plane = plane;
  dest->portalFlags = portalFlags;
  // Rooms are referenced, not owned, so the copy can share the pointers.
  dest->roomBehind = roomBehind;
  dest->roomInFront = roomInFront;
  memcpy(dest->normal, normal, sizeof normal);
  memcpy(dest->worldCorners, worldCorners, sizeof worldCorners);
  dest->frustum = frustum;
  // The copy gets its own quad, from this portal's colour; this portal's quad and level stay.
  if (!dest->renderVerts) dest->renderVerts = (_TBPrimVertex*)bkHeapAlloc(4 * sizeof(_TBPrimVertex), PORTAL_ARRAY_TAG);
  if (dest->renderVerts) FillFadeQuad(dest->renderVerts, worldCorners, fadeColour);
}

// --- Plane, corners, switches --------------------------------------------------------------------

static void PlaneNormal(EFPlaneId plane, float* n) {
  n[0] = n[1] = n[2] = 0.0f;
  if (plane == EFPLANEID_XZ) n[1] = 1.0f;
  // XY faces along -Z, while the other two planes face along their positive axis. This decides
  // which side counts as in front.
  if (plane == EFPLANEID_XY) n[2] = -1.0f;
  if (plane == EFPLANEID_ZY) n[0] = 1.0f;
}

// Stores the plane so that dot(normal, p) - normal[3] is the signed distance of p, positive in
// front. An unrotated XZ portal at y = 5 gets 5 in normal[3], so a point at y = 7 lies 2 in front.
// UpdateStatus and CollideLine both depend on this form.
void CFWorldNodePortal::UpdateNormal() {
  PlaneNormal(plane, normal);
  normal[3] = 1.0f;
  if (transform) {
    bmVanillaQuatRotateVector(transform->orientation, normal);
    normal[3] = normal[0] * transform->position[0] + normal[1] * transform->position[1] + normal[2] * transform->position[2];
    transform->flags.dirtyTransform = 1;
  } else {
    normal[3] = 0.0f;
  }
  portalFlags.validNormal = 1;
}

/// The local point with (u, v) on the plane's axes.
static void PlanePoint(EFPlaneId plane, float u, float v, float* p) {
  p[0] = p[1] = p[2] = 0.0f;
  p[3] = 1.0f;
  if (plane == EFPLANEID_XZ) p[0] = u, p[2] = v;
  if (plane == EFPLANEID_XY) p[0] = u, p[1] = v;
  if (plane == EFPLANEID_ZY) p[2] = u, p[1] = v;
}

// Lists the corners of the first area round the edge: (min, min), (min, max), (max, max), (max,
// min). The fade strip and the portal frustum rely on this order. Without a transform the corners
// stay in local space.
void CFWorldNodePortal::UpdateWorldCorners() {
  const float u[4] = {uMin[0], uMin[0], uMax[0], uMax[0]};
  const float v[4] = {vMin[0], vMax[0], vMax[0], vMin[0]};
  TBMatrix m;
  if (transform) transform->GetMatrix(m);
  for (int i = 0; i < 4; ++i) {
    PlanePoint(plane, plane == EFPLANEID_NONE ? 0.0f : u[i], plane == EFPLANEID_NONE ? 0.0f : v[i], worldCorners[i]);
    if (transform) bmGCMatMultiplyVector(m, worldCorners[i]);
  }
}

// Sets both directions at once, overwriting any one-way setting from the record.
void CFWorldNodePortal::MakePassable(int passable) {
  portalFlags.passableFromFront = portalFlags.passableFromRear = passable ? 1 : 0;
}

void CFWorldNodePortal::MakeTransparent(int transparent) {
  portalFlags.transparentFromFront = portalFlags.transparentFromRear = transparent ? 1 : 0;
}

// --- Distance fade -------------------------------------------------------------------------------

/// One Newton step from a guess taken from the bit pattern: the engine's quick square root.
static float QuickSqrt(float d2) {
  uint32_t bits;
  memcpy(&bits, &d2, 4);
  // Subtracting the bits of 1.0 before the shift halves the exponent, and adding them back
  // restores the bias. For 2.0 the guess is 1.5, which the step below improves to about 1.4167.
  // The shift is signed so that inputs below 1 work too.
  const int32_t guessBits = ((int32_t)(bits - 0x3F800000u) >> 1) + 0x3F800000;
  float g;
  memcpy(&g, &guessBits, 4);
  return (d2 / g + g) * 0.5f;
}

// Sets tooFarFromCamera, which UpdateStatus reads, and a fade level from 0 to 127, which decides
// whether and in which pass the quad is drawn.
void CFWorldNodePortal::Update() {
  CFWorldNode::Update();
  if (!portalFlags.hasMaxViewDistance) {
    // No bits set under the update mask takes the portal off the update poll, as there is no
    // distance to watch.
    SetPollingFlags(0, FWORLDPOLLFLAG_UPDATE);
    return;
  }
  if (!fCurrentCamera || !transform) return;
  CFCamera* camera = fCurrentCamera;
  const CFTransform* view = camera->blendType != EFCHANGETYPE_NONE ? &CFCamera::tempTransform : camera->transform;
  if (!view) return;
  // Distances are compared squared, so a root is needed only inside the fade band.
  float d2 = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float d = view->position[i] - transform->position[i];
    d2 += d * d;
  }
  int level = 0;
  if (!portalFlags.fadesToColour) {
    portalFlags.tooFarFromCamera = d2 > maxVisibleDistance * maxVisibleDistance;
  } else if (d2 <= fadeStartDistance * fadeStartDistance) {
    portalFlags.tooFarFromCamera = 0;
  } else if (d2 >= maxVisibleDistance * maxVisibleDistance) {
    portalFlags.tooFarFromCamera = 1;
    // At full level the quad hides the opening, so the portal walk can stop here without a visible
    // gap.
    level = 127;
  } else {
    portalFlags.tooFarFromCamera = 0;
    // Reached only between the two distances, so the divisor is above zero. With a fade from 100
    // to 200, a distance of 150 gives 0.5 * 127, cut to 63.
    level = (int)((QuickSqrt(d2) - fadeStartDistance) / (maxVisibleDistance - fadeStartDistance) * 127.0f);
    if (level < 0) level = 0;
    if (level > 127) level = 127;
  }
  // An unchanged level leaves the polling flags and vertices alone, which is the usual case from
  // frame to frame.
  if (level == fadeColour[3]) return;
  unsigned int render = 0;
  if (level == 127) render = FFLAGBIT(4);                   // renderMidground: the opaque quad
  else if (level > 0) render = FFLAGBIT(5);                 // renderForeground: the translucent one
  // The mask covers all four bits while at most one is set, so the quad leaves its old pass when
  // it enters the other, and leaves both at level 0.
  SetPollingFlags(render, FFLAGBIT(3) | FFLAGBIT(4) | FFLAGBIT(5) | FFLAGBIT(6));
  if (level > 0 && renderVerts)
    for (int i = 0; i < 4; ++i) renderVerts[i].rgba[3] = (unsigned char)level;
  fadeColour[3] = (unsigned char)level;
}

void CFWorldNodePortal::Render_Midground(TFRoomViewInfo*) {
  if (!renderVerts) return;
  if (renderStates)
    frSetRenderStateBlock(renderStates);
  else if (!nodeFlags.dontSetRenderStates)
    bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  // The vertices already hold world positions, so an object matrix left by an earlier draw would
  // move the quad.
  bdSetIdentityObjectMatrix();
  bdSetTexture(0, nullptr);
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, renderVerts, 4, BVERTTYPE_SINGLE);
}

void CFWorldNodePortal::Render_Foreground(TFRoomViewInfo*) {
  if (!renderVerts) return;
  if (renderStates) {
    frSetRenderStateBlock(renderStates);
  } else if (!nodeFlags.dontSetRenderStates) {
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
    // Depth writes are off so that the translucent quad doesn't block things drawn later behind
    // it.
    bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
    bdSetRenderState(BDRENDERSTATE_LIGHTING, 0, 0);
  }
  bdSetIdentityObjectMatrix();
  bdSetTexture(0, nullptr);
  bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, renderVerts, 4, BVERTTYPE_SINGLE);
}

// --- The visibility test -------------------------------------------------------------------------

int CFWorldNodePortal::UpdateStatus(float* viewMin, float* viewMax, TFRoomViewInfo* roomView, CFFrustum* cameraFrustum) {
  // Returns 1 when nothing can be seen through the portal, and 0 when it can. On 0, viewMin and
  // viewMax are narrowed to the opening and the frustum is ready for the portals beyond. A late
  // rejection may already have changed the bounds, so they mean something only after 0.
  if (portalFlags.tooFarFromCamera) return 1;
  const bool viewTransform = roomView->flags.hasTransform;
  if (!viewTransform) {
    // An untransformed view has the same camera on each path, so an earlier result of behind can
    // be reused. A transformed view places the camera elsewhere and must be tested afresh.
    if (portalFlags.behindCamera && portalFlags.lookedThroughNoTransform) return 1;
    portalFlags.lookedThroughNoTransform = 1;
  }
  if (!portalFlags.validNormal) UpdateNormal();

  _TBViewInfo& vi = bViewInfo;
  float P[4] = {vi.position[0], vi.position[1], vi.position[2], 1.0f};
  float D[4] = {vi.invRotMatrix[2][0], vi.invRotMatrix[2][1], vi.invRotMatrix[2][2], 0.0f};
  // Moves the camera into the space where this portal lies; the corners are later taken the
  // opposite way for projection.
  if (viewTransform) {
    bmGCMatMultiplyVector(roomView->transform, P);
    bmGCMatMultiply33Vector(roomView->transform, D);
  }
  // Half the larger field of view times the square root of 2 reaches into the screen corners; the
  // limit is 90 degrees. A field of 1 radian gives 0.707 and a sine of about 0.65, so the portal
  // is rejected only when the view points away from its plane more steeply than that.
  const float halfAngle = fminf(fmaxf(vi.xFov, vi.yFov) * 0.70710677f, 1.5707964f);
  const float s = bmVanillaSinApprox(halfAngle);
  float dist = normal[0] * P[0] + normal[1] * P[1] + normal[2] * P[2] - normal[3];
  const float dot = normal[0] * D[0] + normal[1] * D[1] + normal[2] * D[2];
  portalFlags.behindCamera = 0;
  // A camera exactly on the plane has no side, so the view direction chooses one.
  if (dist == 0.0f) dist = dot;
  if (dist > 0.0f) {
    portalFlags.cameraInFront = 1;
    if (dot > 0.0f && dot > s) {
      portalFlags.behindCamera = 1;
      return 1;
    }
  } else {
    portalFlags.cameraInFront = 0;
    if (dot < 0.0f && -dot > s) {
      portalFlags.behindCamera = 1;
      return 1;
    }
  }
  // These quick tests need the corners and the frustums in the same space, which holds only
  // without a view transform.
  if (!viewTransform) {
    if (!cameraFrustum->TestQuad(worldCorners[0], worldCorners[1], worldCorners[2], worldCorners[3])) return 1;
    // With one portal passed so far, its frustum, set when it was accepted, is tighter than the
    // camera's.
    if (roomView->firstPortal && roomView->noofPortals == 1 &&
        !roomView->firstPortal->frustum.TestQuad(worldCorners[0], worldCorners[1], worldCorners[2], worldCorners[3]))
      return 1;
  }

  if (!vi.objectToScreenValid) {
    bmVanillaMatMultiplyUnaligned44(vi.objectToScreen, vi.viewportMatrix, vi.objectToProjection);
    vi.objectToScreenValid = 1;
  }
  float lo[4], hi[4];
  for (int i = 0; i < 4; ++i) {
    float c[4] = {worldCorners[i][0], worldCorners[i][1], worldCorners[i][2], 1.0f};
    // The corners go back to the camera's own space, as the projection knows nothing of the portal
    // transform.
    if (viewTransform) bmGCMatMultiplyVector(roomView->inverseTransform, c);
    bmGCMatMultiplyVector(vi.objectToScreen, c);
    float sp[4];
    const float w = c[3];
    // Screen positions are measured from the centre with y up. Dividing by a negative w would
    // mirror a corner behind the camera, so both signs are turned round; at w = 0 the division is
    // left out.
    if (w > 0.0f) {
      sp[0] = c[0] / w - vi.xCentre, sp[1] = vi.yCentre - c[1] / w;
    } else if (w < 0.0f) {
      sp[0] = vi.xCentre - c[0] / w, sp[1] = c[1] / w - vi.yCentre;
    } else {
      sp[0] = c[0] - vi.xCentre, sp[1] = vi.yCentre - c[1];
    }
    sp[2] = w != 0.0f ? 1.0f / w : 1.0f;
    sp[3] = w;
    for (int k = 0; k < 4; ++k) {
      lo[k] = i ? fminf(lo[k], sp[k]) : sp[k];
      hi[k] = i ? fmaxf(hi[k], sp[k]) : sp[k];
    }
  }
  // Rejects an opening beyond the far clip, or one lying wholly nearer than the depth already
  // reached on this path.
  if (lo[3] >= vi.farClip || hi[3] < viewMin[3]) return 1;
  viewMin[3] = fmaxf(viewMin[3], lo[3]);
  // With a corner at or behind the camera, the projected box is no true outline of the opening. It
  // serves only to reject portals off the screen, and the bounds passed in are kept.
  if (lo[3] <= 0.0f) {
    if (hi[3] < 0.0f) return 1;
    if (lo[0] >= vi.halfWidth || hi[0] <= -vi.halfWidth || lo[1] >= vi.halfHeight || hi[1] <= -vi.halfHeight) return 1;
  } else {
    // Intersects the box with the opening seen so far: a view from -100 to 100 and a portal from
    // 20 to 300 leave 20 to 100. An empty result ends the path.
    viewMin[0] = fmaxf(viewMin[0], lo[0]);
    viewMin[1] = fmaxf(viewMin[1], lo[1]);
    viewMax[0] = fminf(viewMax[0], hi[0]);
    viewMax[1] = fminf(viewMax[1], hi[1]);
    if (!(viewMin[0] < viewMax[0]) || !(viewMin[1] < viewMax[1])) return 1;
  }
  // The corner order keeps the planes facing inwards from either side.
  if (portalFlags.cameraInFront)
    frustum.Setup(P, worldCorners[0], worldCorners[1], worldCorners[2], worldCorners[3], vi.farClip);
  else
    frustum.Setup(P, worldCorners[3], worldCorners[2], worldCorners[1], worldCorners[0], vi.farClip);
  return 0;
}

// --- Crossing ------------------------------------------------------------------------------------

int CFWorldNodePortal::CollideLine(float* start, float* end, int entryOnly, EFPortalAreaType testArea) {
  // Signed distances of both ends from the plane; a point exactly on it counts as in front.
  const float da = normal[0] * start[0] + normal[1] * start[1] + normal[2] * start[2] - normal[3];
  const float db = normal[0] * end[0] + normal[1] * end[1] + normal[2] * end[2] - normal[3];
  if (entryOnly) {
    // Entry means going from behind to in front, so -1 to 0 counts and 0 to 1 does not. A move
    // that stops on the plane is thus counted once, not again when it goes on.
    if (!(da < 0.0f && db >= 0.0f)) return 0;
  } else if ((da < 0.0f) == (db < 0.0f)) {
    return 0;
  }
  if (!transform) return 0;
  TBMatrix inverse;
  transform->GetInverseMatrix(inverse);
  float a[4] = {start[0], start[1], start[2], 1.0f};
  float b[4] = {end[0], end[1], end[2], 1.0f};
  bmGCMatMultiplyVector(inverse, a);
  bmGCMatMultiplyVector(inverse, b);
  // t is the weight of the start point. With da = -1 and db = 3 it is 0.75, which puts the
  // crossing a quarter of the way along. The ends lie on different sides here, so the divisor
  // can't be zero.
  const float t = db / (db - da);
  float p[4];
  bmVanillaVectorCombine(p, a, t, b, 1.0f - t);
  // These must be the same axes as in PlanePoint, or the extents would be compared with the wrong
  // coordinates.
  float u = 0.0f, v = 0.0f;
  if (plane == EFPLANEID_XZ) u = p[0], v = p[2];
  if (plane == EFPLANEID_XY) u = p[0], v = p[1];
  if (plane == EFPLANEID_ZY) u = p[2], v = p[1];
  return u >= uMin[testArea] && u <= uMax[testArea] && v >= vMin[testArea] && v <= vMax[testArea];
}

// Gives the room being entered, or null without a crossing. A start room other than roomInFront is
// taken as the rear side. For the way back the ends are swapped, so the same entry test finds a
// move from front to rear. The passable flags are not looked at here.
CFWorldNodeRoom* CFWorldNodePortal::TestLine(float* start, float* end, CFWorldNodeRoom* startRoom) {
  if (startRoom != roomInFront) return CollideLine(start, end, 1, EFPORTALAREA_COLLISION) ? roomInFront : nullptr;
  return CollideLine(end, start, 1, EFPORTALAREA_COLLISION) ? roomBehind : nullptr;
}
