// The decal system: its record and memory, the run-length vertex map, the adders, moving and
// camera-facing decals, ageing and recycling, and the one strip it draws.
#include "frRuntime/CFWorldNodeDecalSystem.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include "EffectSupport.h"
#include "bDisplay/display.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bKernel/resource.h"
#include "feCore/CFCamera.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CECBaseRenderStateBlock.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/Runtime.h"

// Keeps many small textured patches in one vertex buffer and draws them as a single triangle
// strip. AllocateMemory must have run first, through ParseNode, InitialiseFromStructure or
// fReplicateNodeData; without its block AllocateVertices fails and the adders return null. An
// adder takes a run of vertices, fills a record with StartDecal and writes the run with repeated
// end vertices, so that neighbours in the strip are joined by triangles of no area. The map in
// vertInfo, the records and the counts change together: AllocateVertices and FreeVertices keep
// them in step, and RemoveDecal is the way out for a whole decal. Update ages decals and turns the
// camera-facing ones, and Render_Foreground moves the attached ones just before it draws.
#define DECAL_BLOCK_TAG "File", 0, 0x2001

using namespace feffect;

// The smallest shape added here is a triangle: three corners plus a repeated vertex at each end.
static constexpr int kMinVertsPerDecal = 5;
static constexpr int kMaxDecalVerts = 255;  // a decal's vertex count is a byte

// The polling call sets just the visible-this-frame bit and clears the rest of its mask, so the
// node starts without update or render polls. PollsOn switches those two on when the first decal
// is added.
CFWorldNodeDecalSystem::CFWorldNodeDecalSystem()
    : CFWorldNodeAdvanced(EFWORLDNODETYPE_SYSTEM, EFWORLDNODESUBTYPE_DECALSYSTEM),
      CFResourceClient(0u, 0u, EFRESCLIENT_DECALSYSTEM),
      decalFlags(FDECALSYSTEMFLAG_REPLACEOLDDECALS),
      vertInfo(nullptr),
      decalInfo(nullptr),
      decalMovingInfo(nullptr),
      decalCameraFacingInfo(nullptr),
      noofDecals(0),
      noofMovingDecals(0),
      noofCameraFacingDecals(0),
      noofVerts(0),
      maxVerts(0),
      maxDecals(0),
      maxMovingDecals(0),
      maxCameraFacingDecals(0),
      allocatedDecals(0),
      maxVertIndex(0),
      firstFreeVertIndex(0),
      minVertsPerDecal(0),
      maxVertsPerDecal(0),
      vertexBuffer(nullptr),
      textureDeployLocation((EFDeployLocation)0),
      textureCRC(0),
      texturePtr(nullptr),
      zBias(0.0f),
      oldestDecalLife(FDECAL_PERMANENT_LIFE),
      oldestDecal(nullptr),
      cameraFacingParams{1, 0.0f, 0.0f} {
  SetPollingFlags(FWORLDPOLLFLAG_VISIBLETHISFRAME, FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_RENDERFOREGROUND | FFLAGBIT(4) |
                                                       FWORLDPOLLFLAG_TESTVISIBILITY | FWORLDPOLLFLAG_VISIBLETHISFRAME);
}

CFWorldNodeDecalSystem::~CFWorldNodeDecalSystem() {
  // Unregistering comes first, so the handler no longer holds this client while its memory is torn
  // down. The test on textureDeployLocation mirrors the one in RegisterResourceClients: a system
  // without a location was never registered there.
  if (textureDeployLocation && feResourceHandler) feResourceHandler->UnregisterClient(this);
  // One free covers the vertex map, the decal records and both info tables, since vertInfo,
  // decalInfo, decalMovingInfo and decalCameraFacingInfo all point into this block.
  bkHeapFree(block);
  block = nullptr;
  if (vertexBuffer) bdVertexBufferDestroy(vertexBuffer);
  vertexBuffer = nullptr;
}

// --- Record and memory ---------------------------------------------------------------------------------

void CFWorldNodeDecalSystem::ParseNode(CFMode_World* world) {
  // The fields are read strictly in record order, so a new or dropped read shifts every value
  // after it. Values out of range are corrected and counted as warnings rather than failing the
  // parse.
  CFWorldNodeAdvanced::ParseNode(world);
  CFWorldFileParser* p = world;
  maxVerts = p->fGetNextInt();
  maxDecals = p->fGetNextInt();
  maxMovingDecals = p->fGetNextInt();
  textureCRC = p->fGetNextHex8(0);
  const int deploy = p->fGetNextInt();
  if (deploy < EFDEPLOYLOCATION_INVALID || deploy >= EFDEPLOYLOCATION_NOOF) {
    bkPrintf("CFWorldNodeDecalSystem: *** WARNING node 0x%08x: deploy location %d refused; no texture\n", crc, deploy);
    ++p->parseWarnings;
  }
  // A refused location becomes EFDEPLOYLOCATION_INVALID, so the cast never yields a value outside
  // the enumeration.
  textureDeployLocation =
      (EFDeployLocation)(deploy >= EFDEPLOYLOCATION_INVALID && deploy < EFDEPLOYLOCATION_NOOF ? deploy : EFDEPLOYLOCATION_INVALID);
  const int minPer = p->fGetNextInt(), maxPer = p->fGetNextInt();
  zBias = p->fGetNextFloat();
  maxCameraFacingDecals = p->fGetNextInt();
  int updatesPerSecond = p->fGetNextInt();
  const float angle = p->fGetNextFloat();
  cameraFacingParams.distanceLimit = p->fGetNextFloat();
  // Just the replace bit follows the record; other bits of decalFlags stay as they were. With the
  // bit clear, a full system refuses new decals instead of recycling old ones.
  decalFlags = p->fGetNextInt() ? (decalFlags | FDECALSYSTEMFLAG_REPLACEOLDDECALS) : (decalFlags & ~FDECALSYSTEMFLAG_REPLACEOLDDECALS);

  // Each refresh interval is a whole number of frames, at least one.
  if (updatesPerSecond < 1 || updatesPerSecond > 60) {
    const int fixed = updatesPerSecond < 1 ? 1 : 60;
    bkPrintf("CFWorldNodeDecalSystem: *** WARNING node 0x%08x: %d camera-facing updates a second brought to %d\n", crc,
             updatesPerSecond, fixed);
    ++p->parseWarnings;
    updatesPerSecond = fixed;
  }
  // Integer division rounds the interval down, so the real rate can exceed the one asked for: 25
  // updates a second give 60 / 25 = 2 frames, which is 30 a second at 60 frames.
  cameraFacingParams.updateDelayFrames = 60 / updatesPerSecond;
  // The angle in degrees is stored as a cosine, so that the facing test is one dot product: 60
  // degrees become 0.5. A smaller angle gives a larger limit and more frequent turning.
  cameraFacingParams.dotProductLimit = cosf(angle * 3.14159265f / 180.0f);
  // The per-decal bounds are bytes; the record table divides by the smaller.
  minVertsPerDecal = (unsigned char)(minPer < kMinVertsPerDecal ? kMinVertsPerDecal : minPer > kMaxDecalVerts ? kMaxDecalVerts : minPer);
  maxVertsPerDecal = (unsigned char)(maxPer < kMinVertsPerDecal ? kMinVertsPerDecal : maxPer > kMaxDecalVerts ? kMaxDecalVerts : maxPer);
  // Minimums of 1 to 4 are raised to 5 without a warning; values below 1 or above 255 are reported
  // as well as corrected.
  if (minPer < 1 || minPer > kMaxDecalVerts) {
    bkPrintf("CFWorldNodeDecalSystem: *** WARNING node 0x%08x: %d vertices a decal at least brought to %d\n", crc, minPer,
             (int)minVertsPerDecal);
    ++p->parseWarnings;
  }
  AllocateMemory();
}

// Sets the system up from a parameter structure instead of a world record. A null pointer leaves
// the present values, and with the constructor's maxVerts of 0 AllocateMemory then reserves
// nothing. Bounds under five vertices pass the clamp here and are raised in AllocateMemory.
void CFWorldNodeDecalSystem::InitialiseFromStructure(void* params) {
  if (const _TDecalSystemNodeParams* s = (const _TDecalSystemNodeParams*)params) {
    maxVerts = s->maxVerts;
    maxDecals = s->maxDecals;
    maxMovingDecals = s->maxMovingDecals;
    minVertsPerDecal = (unsigned char)(s->minVertsPerDecal > kMaxDecalVerts ? kMaxDecalVerts : s->minVertsPerDecal < 0 ? 0 : s->minVertsPerDecal);
    maxVertsPerDecal = (unsigned char)(s->maxVertsPerDecal > kMaxDecalVerts ? kMaxDecalVerts : s->maxVertsPerDecal < 0 ? 0 : s->maxVertsPerDecal);
    maxCameraFacingDecals = s->maxCameraFacingDecals;
  }
  AllocateMemory();
}

// Copies settings, not decals: the destination builds its own vertex buffer and block in
// AllocateMemory and starts empty. The texture pointer is not copied either; just the CRC and
// location are, from which the copy's own Load finds it. If the destination already has a block,
// its tables keep their old size.
void CFWorldNodeDecalSystem::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNodeAdvanced::fReplicateNodeData(destPtr);
  CFWorldNodeDecalSystem* d = dynamic_cast<CFWorldNodeDecalSystem*>(destPtr);
  if (!d) return;
  d->maxVerts = maxVerts, d->maxDecals = maxDecals, d->maxMovingDecals = maxMovingDecals;
  d->maxCameraFacingDecals = maxCameraFacingDecals;
  d->textureCRC = textureCRC, d->textureDeployLocation = textureDeployLocation;
  d->minVertsPerDecal = minVertsPerDecal, d->maxVertsPerDecal = maxVertsPerDecal;
  d->zBias = zBias;
  d->cameraFacingParams.updateDelayFrames = cameraFacingParams.updateDelayFrames;
  d->cameraFacingParams.dotProductLimit = cameraFacingParams.dotProductLimit;
  d->cameraFacingParams.distanceLimit = cameraFacingParams.distanceLimit;
  d->decalFlags = decalFlags;
  d->AllocateMemory();
}

// Brings the limits into range, then creates the vertex buffer and one block for all tables. It
// does its work once; with a block present it returns at once, so limits must be set before the
// first successful call.
void CFWorldNodeDecalSystem::AllocateMemory() {
  if (block) return;
  if (minVertsPerDecal < kMinVertsPerDecal) minVertsPerDecal = kMinVertsPerDecal;
  if (maxVertsPerDecal < kMinVertsPerDecal) maxVertsPerDecal = kMinVertsPerDecal;
  // Run marks and firstVertIndex are stored as shorts, so the vertex total has to stay within what
  // a short can hold.
  if (maxVerts > FDECAL_MAX_VERTS || maxVerts < 0) {
    const int fixed = maxVerts < 0 ? 0 : FDECAL_MAX_VERTS;
    bkPrintf("CFWorldNodeDecalSystem: *** WARNING node 0x%08x: %d vertices brought to %d\n", crc, maxVerts, fixed);
    maxVerts = fixed;
  }
  if (cameraFacingParams.updateDelayFrames < 1) cameraFacingParams.updateDelayFrames = 1;
  // The order of these clamps matters, as each limit is bounded by the one before: vertices give
  // records, records bound maxDecals, and maxDecals bounds the moving and camera-facing tables.
  // With 1000 vertices and a minimum of 6 there are 166 records, so a maxDecals of 300 becomes
  // 166.
  allocatedDecals = maxVerts / minVertsPerDecal;
  if (maxDecals > allocatedDecals) maxDecals = allocatedDecals;
  if (maxDecals < 0) maxDecals = 0;
  if (maxMovingDecals > maxDecals) maxMovingDecals = maxDecals;
  if (maxMovingDecals < 0) maxMovingDecals = 0;
  if (maxCameraFacingDecals > maxDecals) maxCameraFacingDecals = maxDecals;
  if (maxCameraFacingDecals < 0) maxCameraFacingDecals = 0;
  if (maxVerts <= 0) return;
  // A system without a vertex buffer still works as a ledger: decals can be added, aged and
  // removed, but no vertices are written and Render_Foreground returns before drawing.
  if (!bdVertexBufferCreate(&vertexBuffer, maxVerts, 0, 0, 1)) vertexBuffer = nullptr;
  if (vertexBuffer)
    if (void* v = bdVertexBufferLock(vertexBuffer, 0)) {
      // Zeroed vertices all coincide, so any stretch of three or more in the strip has no area.
      // FreeVertices restores this state for each run it gives back.
      memset(v, 0, (size_t)maxVerts * sizeof(_TBPrimVertex));
      bdVertexBufferUnlock(vertexBuffer);
    }
  // The 16 spare bytes cover the few, at most seven, that the alignment step below may skip.
  const size_t bytes = (size_t)maxVerts * sizeof(_TFDecalVertInfo) + (size_t)allocatedDecals * sizeof(_TFDecalInfo) +
                       (size_t)maxMovingDecals * sizeof(_TFDecalMovingInfo) +
                       (size_t)maxCameraFacingDecals * sizeof(_TFDecalCameraFacingInfo) + 16;
  block = bkHeapCalloc((unsigned int)bytes, 0, DECAL_BLOCK_TAG);
  if (!block) {
    bkPrintf("CFWorldNodeDecalSystem: *** WARNING node 0x%08x: no memory for %d vertices\n", crc, maxVerts);
    // Zeroing the limits matches the null tables: loops over allocatedDecals do nothing and
    // AllocateVertices refuses every request.
    maxVerts = maxDecals = maxMovingDecals = maxCameraFacingDecals = allocatedDecals = 0;
    return;
  }
  char* at = (char*)block;
  vertInfo = (_TFDecalVertInfo*)at;
  at += (size_t)maxVerts * sizeof(_TFDecalVertInfo);
  // The vertex map can end at any even or odd boundary, so the address is rounded up to a multiple
  // of 8 before the decal records, which hold pointers.
  at = (char*)(((uintptr_t)at + 7) & ~(uintptr_t)7);
  decalInfo = (_TFDecalInfo*)at;
  at += (size_t)allocatedDecals * sizeof(_TFDecalInfo);
  decalMovingInfo = maxMovingDecals ? (_TFDecalMovingInfo*)at : nullptr;
  at += (size_t)maxMovingDecals * sizeof(_TFDecalMovingInfo);
  decalCameraFacingInfo = maxCameraFacingDecals ? (_TFDecalCameraFacingInfo*)at : nullptr;
  // A positive mark is the number of free vertices from there to the end of the free run, so the
  // empty map counts down from maxVerts to 1. The decal records and info tables get no such setup:
  // they rely on the block arriving zeroed, which reads as inactive and unused.
  for (int i = 0; i < maxVerts; ++i) vertInfo[i].emptySpace = (short)(maxVerts - i);
}

// --- Vertex runs -----------------------------------------------------------------------------------------

void CFWorldNodeDecalSystem::PollsOn(int on) {
  const unsigned int mask = FWORLDPOLLFLAG_UPDATE | FWORLDPOLLFLAG_RENDERFOREGROUND;
  SetPollingFlags(on ? mask : 0, mask);
}

// Finds the first free run that is long enough and marks its head as used, returning the first
// vertex or -1. Used marks are negative and count up to -1 at the run's end. Taking 6 from an
// empty map of 20 turns marks 0 to 5 into -6 to -1, leaves 14 to 1 behind them, and sets
// maxVertIndex to 5 and firstFreeVertIndex to 6. A caller that gets a run must also fill its
// record, since the decal is already counted.
int CFWorldNodeDecalSystem::AllocateVertices(unsigned char noofVertsNeeded) {
  if (!vertInfo) return -1;
  // Every decal spans at least minVertsPerDecal vertices, so no two share a record.
  const int n = noofVertsNeeded < minVertsPerDecal ? minVertsPerDecal : noofVertsNeeded;
  if (n > maxVerts) return -1;
  // The decal count is checked apart from the vertices: a system may reach maxDecals with plenty
  // of free vertices left.
  if (noofDecals >= maxDecals) {
    if (!(decalFlags & FDECALSYSTEMFLAG_REPLACEOLDDECALS) || !RemoveOldestDecal(EFDECALTYPE_ANY)) return -1;
  }
  int first = -1;
  // A run must be contiguous, so enough free vertices in total may still not do. Each failed
  // search recycles one more decal and searches again, with firstFreeVertIndex possibly lowered by
  // the removal. The loop ends with a fit or when no removable decal remains; decals removed on
  // the way are not restored.
  for (;;) {
    for (int i = firstFreeVertIndex; i < maxVerts;) {
      const int mark = vertInfo[i].emptySpace;
      if (mark >= n) {
        first = i;
        break;
      }
      if (mark == 0) break;  // never in a consistent map
      // The mark's size is the distance to the next run, whether free or used, so the walk jumps
      // from run to run instead of visiting every vertex.
      i += mark > 0 ? mark : -mark;
      if (i >= maxVerts - 1 && i < maxVerts && vertInfo[i].emptySpace < n) break;
    }
    if (first >= 0) break;
    if (!(decalFlags & FDECALSYSTEMFLAG_REPLACEOLDDECALS) || !RemoveOldestDecal(EFDECALTYPE_ANY)) return -1;
  }
  const int freeAfter = vertInfo[first].emptySpace - n;
  for (int k = 0; k < n; ++k) vertInfo[first + k].emptySpace = (short)-(n - k);
  if (freeAfter > 0)
    for (int k = 0; k < freeAfter; ++k) vertInfo[first + n + k].emptySpace = (short)(freeAfter - k);
  if (first + n - 1 > maxVertIndex) maxVertIndex = first + n - 1;
  // No vertex below firstFreeVertIndex is free. The new value may itself be the start of a used
  // run; it is a lower bound for the search, not a promise of room.
  if (first == firstFreeVertIndex) firstFreeVertIndex = first + n;
  if (!noofDecals) PollsOn(1);
  ++noofDecals;
  noofVerts += n;
  return first;
}

// Returns the vertices from first to the end of its run and joins them with a free run behind.
// With curtailingDecal zero the whole decal goes: it is counted off and a free run in front is
// joined too. With it set, the decal keeps its head, so first may lie inside the run: in a run of
// 10 starting at 20, vertex 26 carries -4, and four vertices are freed.
void CFWorldNodeDecalSystem::FreeVertices(int first, int curtailingDecal) {
  // A mark of zero or more means the vertex is not in use, so freeing the same run twice changes
  // nothing.
  if (!vertInfo || first < 0 || first >= maxVerts || vertInfo[first].emptySpace >= 0) return;
  const int n = -vertInfo[first].emptySpace;
  int total = n;
  if (first + n < maxVerts && vertInfo[first + n].emptySpace > 0) total += vertInfo[first + n].emptySpace;
  _TBPrimVertex* verts = vertexBuffer ? (_TBPrimVertex*)bdVertexBufferLock(vertexBuffer, 0) : nullptr;
  for (int k = 0; k < total; ++k) vertInfo[first + k].emptySpace = (short)(total - k);
  if (verts) {
    // The first free vertex behind the run may hold a copy of this decal's last vertex, put there
    // when it stood alone. It is cleared as well, since it would otherwise form a visible triangle
    // with the zeros before it and the next decal.
    const int zeroed = total > n ? n + 1 : n;
    memset(verts + first, 0, (size_t)zeroed * sizeof(_TBPrimVertex));
    bdVertexBufferUnlock(vertexBuffer);
  }
  int runStart = first;
  if (!curtailingDecal) {
    // A free run just before: its marks grow by the new total, from its end backwards.
    int k = first - 1;
    // Free marks count to the end of the run, so each one in front grows by the same amount. With
    // marks 5 to 1 before a freed run of 5, they become 10 to 6. Without this the search would see
    // two short runs in place of one long one.
    while (k >= 0 && vertInfo[k].emptySpace > 0) {
      vertInfo[k].emptySpace = (short)(vertInfo[k].emptySpace + total);
      runStart = k;
      --k;
    }
    --noofDecals;
  }
  // When the topmost run goes, the drawn range shrinks to the last vertex still in use. If
  // vertices 0 to 5 are used, 6 to 9 free, and 10 to 15 are now freed, runStart is 6 and
  // maxVertIndex becomes 5.
  if (first + n - 1 >= maxVertIndex) {
    if (curtailingDecal) {
      maxVertIndex = first - 1 > 0 ? first - 1 : 0;
    } else {
      maxVertIndex = runStart > 0 ? runStart - 1 : 0;
    }
  }
  if (first < firstFreeVertIndex) firstFreeVertIndex = first;
  if (!curtailingDecal && runStart < firstFreeVertIndex) firstFreeVertIndex = runStart;
  noofVerts -= n;
}

// Gives back the decal's vertices and any info slot and leaves the record inactive; a second call
// does nothing. The kind flags are cleared last, because they decide which table gets its slot
// back. Callers' pointers to the record stay readable but may later refer to a new decal.
void CFWorldNodeDecalSystem::RemoveDecal(_TFDecalInfo* decal) {
  if (!(decal->flags & FDECALFLAG_ACTIVE)) return;
  decal->flags &= (unsigned char)~FDECALFLAG_ACTIVE;
  FreeVertices(decal->firstVertIndex, 0);
  if ((decal->flags & FDECALFLAG_MOVING) && decal->movingInfo) {
    decal->movingInfo->used = 0;
    --noofMovingDecals;
  } else if ((decal->flags & FDECALFLAG_CAMERAFACING) && decal->cameraFacingInfo) {
    decal->cameraFacingInfo->used = 0;
    --noofCameraFacingDecals;
  }
  decal->flags &= (unsigned char)~(FDECALFLAG_MOVING | FDECALFLAG_CAMERAFACING);
  decal->movingInfo = nullptr;
  // The cached candidate must not outlive its decal: the same record can be taken again by a newer
  // one.
  if (oldestDecal == decal) oldestDecal = nullptr;
}

// Picks the active decal with the least life left, of the kind asked for. Permanent decals and
// those protected for this frame are passed over, so the result can be null even in a full system.
// A normal decal is one that neither moves nor faces the camera.
_TFDecalInfo* CFWorldNodeDecalSystem::FindOldestDecal(EFDecalType type) {
  _TFDecalInfo* found = nullptr;
  float least = FDECAL_PERMANENT_LIFE;
  for (int i = 0; i < allocatedDecals && noofDecals; ++i) {
    _TFDecalInfo* d = &decalInfo[i];
    const unsigned f = d->flags;
    if (!(f & FDECALFLAG_ACTIVE) || (f & (FDECALFLAG_PERMANENT | FDECALFLAG_DONTREMOVETHISFRAME))) continue;
    if (type == EFDECALTYPE_NORMAL && (f & (FDECALFLAG_MOVING | FDECALFLAG_CAMERAFACING))) continue;
    if (type == EFDECALTYPE_MOVING && !(f & FDECALFLAG_MOVING)) continue;
    if (type == EFDECALTYPE_CAMERAFACING && !(f & FDECALFLAG_CAMERAFACING)) continue;
    if (!found || d->life < least) found = d, least = d->life;
  }
  // Just a search over all kinds refreshes the cache; the oldest moving decal, say, need not be
  // the oldest of all.
  if (type == EFDECALTYPE_ANY) oldestDecal = found, oldestDecalLife = found ? least : FDECAL_PERMANENT_LIFE;
  return found;
}

// Returns 1 if a decal was removed and 0 if none could be, which is what ends the retry loop in
// AllocateVertices. The cached candidate from Update saves a scan of the table, but it serves
// requests for any kind only.
int CFWorldNodeDecalSystem::RemoveOldestDecal(EFDecalType type) {
  _TFDecalInfo* d = type == EFDECALTYPE_ANY && oldestDecal ? oldestDecal : FindOldestDecal(type);
  if (!d || !(d->flags & FDECALFLAG_ACTIVE)) return 0;
  RemoveDecal(d);
  if (oldestDecal == d) oldestDecal = nullptr;
  return 1;
}

// --- Adding decals --------------------------------------------------------------------------------------

_TFDecalInfo* CFWorldNodeDecalSystem::StartDecal(int first, int n, float life) {
  _TFDecalInfo* d = Record(first);
  d->flags = FDECALFLAG_ACTIVE | (life == FDECAL_PERMANENT_LIFE ? FDECALFLAG_PERMANENT : 0);
  d->life = life;
  d->movingInfo = nullptr;
  d->firstVertIndex = (short)first;
  d->noofVerts = (unsigned char)n;
  return d;
}

void CFWorldNodeDecalSystem::GapCopy(_TBPrimVertex* verts, int first, int n) {
  // The run's vertices past the decal's own, and one lone free vertex after it, repeat its last vertex.
  const int run = -vertInfo[first].emptySpace;
  // With a minimum of 8 a six-vertex decal owns a run of 8, and vertices 6 and 7 become copies of
  // vertex 5.
  for (int k = n; k < run; ++k) verts[first + k] = verts[first + n - 1];
  const int after = first + run;
  // Two or more zeroed vertices in a gap separate decals without area, but a single one would not:
  // the last vertex L, the zero and the next decal's first vertex F form a real triangle.
  // Repeating L there gives L, L, F instead, which has none.
  if (after < maxVerts && vertInfo[after].emptySpace == 1) verts[after] = verts[first + n - 1];
}

// Builds a square around pos in the plane of the normal. S is the sideways edge and Fp the edge
// along the part of F that lies in that plane. The normal should have unit length, as Fp is scaled
// by it once more. For normal (0,1,0), size 2 and no forward, F is the x axis, S is (0,0,-2) and
// Fp is (2,0,0), so the first corner is pos + (1,0,-1).
void CFWorldNodeDecalSystem::SquareCorners(float c[4][3], const float* pos, const float* normal, float size,
                                           const float* forward) const {
  float F[3];
  if (forward)
    F[0] = forward[0], F[1] = forward[1], F[2] = forward[2];
  else if (fabsf(normal[1]) < 0.5f)
    F[0] = 0.0f, F[1] = 1.0f, F[2] = 0.0f;
  else
    F[0] = 1.0f, F[1] = 0.0f, F[2] = 0.0f;
  float S[3], Fp[3];
  Cross(S, normal, F);
  const float len = sqrtf(Dot(S, S));
  // A forward parallel to the normal gives a cross product of zero length; the corners then all
  // fall on pos instead of dividing by zero.
  const float k = len > 0.0f ? size / len : 0.0f;
  for (float& x : S) x *= k;
  Cross(Fp, S, normal);
  for (int j = 0; j < 3; ++j) {
    c[0][j] = pos[j] + (Fp[j] + S[j]) * 0.5f;
    c[1][j] = c[0][j] - Fp[j];
    c[2][j] = c[0][j] - S[j];
    c[3][j] = c[0][j] - Fp[j] - S[j];
  }
}

void CFWorldNodeDecalSystem::TriCorners(float c[3][3], const float* pos, const float* normal, float size,
                                        const float* forward) const {
  float sq[4][3];
  SquareCorners(sq, pos, normal, size, forward);
  // With C the square's first corner: the apex C - S/2, then C - F', then C - S.
  for (int j = 0; j < 3; ++j) {
    const float S = sq[0][j] - sq[2][j], Fp = sq[0][j] - sq[1][j];
    c[0][j] = sq[0][j] - S * 0.5f;
    c[1][j] = sq[0][j] - Fp;
    c[2][j] = sq[0][j] - S;
  }
}

// Writes positions and normals only, at first + 1 onwards, then copies the outer corners whole to
// both ends. Colours and texture coordinates must therefore already be in the corner vertices. For
// four corners the layout is c0, c0, c1, c2, c3, c3, which is why a square takes 6 vertices and a
// triangle 5. Returns 0 if the buffer cannot be locked.
int CFWorldNodeDecalSystem::SetCorners(_TFDecalInfo* d, const float (*corners)[3], int count, const float* normal) {
  _TBPrimVertex* verts = vertexBuffer ? (_TBPrimVertex*)bdVertexBufferLock(vertexBuffer, 0) : nullptr;
  if (!verts) return 0;
  const int first = d->firstVertIndex;
  for (int k = 0; k < count; ++k) {
    _TBPrimVertex& v = verts[first + 1 + k];
    v.x = corners[k][0], v.y = corners[k][1], v.z = corners[k][2];
    v.xn = normal[0], v.yn = normal[1], v.zn = normal[2];
  }
  verts[first] = verts[first + 1];
  verts[first + count + 1] = verts[first + count];
  GapCopy(verts, first, count + 2);
  bdVertexBufferUnlock(vertexBuffer);
  return 1;
}

_TFDecalInfo* CFWorldNodeDecalSystem::AddSimpleDecal(const float* pos, const float* normal, float size, unsigned r, unsigned g,
                                                     unsigned b, unsigned a, float life, float uMin, float vMin, float uMax,
                                                     float vMax, const float* forward) {
  const int first = AllocateVertices(6);
  if (first < 0) return nullptr;
  _TFDecalInfo* d = StartDecal(first, 6, life);
  float c[4][3];
  SquareCorners(c, pos, normal, size, forward);
  if (_TBPrimVertex* verts = vertexBuffer ? (_TBPrimVertex*)bdVertexBufferLock(vertexBuffer, 0) : nullptr) {
    // The coordinates follow the order of SquareCorners: u runs along S and v along Fp, with the
    // first corner at both maxima.
    const float uv[4][2] = {{uMax, vMax}, {uMax, vMin}, {uMin, vMax}, {uMin, vMin}};
    for (int k = 0; k < 4; ++k) {
      _TBPrimVertex& v = verts[first + 1 + k];
      v.rgba[0] = (unsigned char)r, v.rgba[1] = (unsigned char)g, v.rgba[2] = (unsigned char)b, v.rgba[3] = (unsigned char)a;
      v.u = uv[k][0], v.v = uv[k][1];
    }
    // Unlocked before SetCorners, which takes its own lock, and called after the colours are in
    // place so that the repeated end vertices carry them too.
    bdVertexBufferUnlock(vertexBuffer);
    SetCorners(d, c, 4, normal);
  }
  return d;
}

_TFDecalInfo* CFWorldNodeDecalSystem::AddSimpleTriDecal(const float* pos, const float* normal, float size, unsigned r,
                                                        unsigned g, unsigned b, unsigned a, float life, float uMin, float vMin,
                                                        float uMax, float vMax, const float* forward) {
  const int first = AllocateVertices(5);
  if (first < 0) return nullptr;
  _TFDecalInfo* d = StartDecal(first, 5, life);
  float c[3][3];
  TriCorners(c, pos, normal, size, forward);
  if (_TBPrimVertex* verts = vertexBuffer ? (_TBPrimVertex*)bdVertexBufferLock(vertexBuffer, 0) : nullptr) {
    const float uv[3][2] = {{(uMin + uMax) * 0.5f, vMax}, {uMax, vMin}, {uMin, vMin}};
    for (int k = 0; k < 3; ++k) {
      _TBPrimVertex& v = verts[first + 1 + k];
      v.rgba[0] = (unsigned char)r, v.rgba[1] = (unsigned char)g, v.rgba[2] = (unsigned char)b, v.rgba[3] = (unsigned char)a;
      v.u = uv[k][0], v.v = uv[k][1];
    }
    bdVertexBufferUnlock(vertexBuffer);
    SetCorners(d, c, 3, normal);
  }
  return d;
}

void CFWorldNodeDecalSystem::AdjustSimpleDecal(_TFDecalInfo* d, const float* pos, const float* normal, float size,
                                               const float* forward) {
  // The count check keeps the corner layout: four corners with their two repeats fit exactly 6
  // vertices. Colour, texture coordinates and life stay as they were.
  if (!d || !(d->flags & FDECALFLAG_ACTIVE) || d->noofVerts != 6) return;
  float c[4][3];
  SquareCorners(c, pos, normal, size, forward);
  SetCorners(d, c, 4, normal);
}

void CFWorldNodeDecalSystem::AdjustSimpleTriDecal(_TFDecalInfo* d, const float* pos, const float* normal, float size,
                                                  const float* forward) {
  if (!d || !(d->flags & FDECALFLAG_ACTIVE) || d->noofVerts != 5) return;
  float c[3][3];
  TriCorners(c, pos, normal, size, forward);
  SetCorners(d, c, 3, normal);
}

// Adds a ready-made piece of strip. The decal may reserve more than it fills: 10 vertices with a
// decalSize of 12 and added ends take a run of at least 14. Without makeDegenerates the caller's
// own vertices must begin and end with repeats, or the strip will draw triangles to its
// neighbours.
_TFDecalInfo* CFWorldNodeDecalSystem::AddCustomDecalChecked(_TBPrimVertex* vertsIn, int n, float life, int decalSize,
                                                            int makeDegenerates) {
  const int size = (decalSize > n ? decalSize : n) + (makeDegenerates ? 2 : 0);
  // The size is summed as an int before it is narrowed: 254 vertices plus two ends make 256, which
  // would wrap to 0 in a byte.
  if (n < 1 || !vertsIn || size > kMaxDecalVerts) {
    bkPrintf("CFWorldNodeDecalSystem: *** WARNING node 0x%08x: a custom decal of %d vertices refused\n", crc, size);
    return nullptr;
  }
  const int first = AllocateVertices((unsigned char)size);
  if (first < 0) return nullptr;
  _TFDecalInfo* d = StartDecal(first, size, life);
  if (_TBPrimVertex* verts = vertexBuffer ? (_TBPrimVertex*)bdVertexBufferLock(vertexBuffer, 0) : nullptr) {
    int at = first;
    if (makeDegenerates) verts[at++] = vertsIn[0];
    for (int k = 0; k < n; ++k) verts[at++] = vertsIn[k];
    if (makeDegenerates) verts[at++] = vertsIn[n - 1];
    const int run = -vertInfo[first].emptySpace;
    if (first + run < maxVerts && vertInfo[first + run].emptySpace == 1) verts[first + run] = verts[first + run - 1];
    bdVertexBufferUnlock(vertexBuffer);
  }
  return d;
}

_TFDecalInfo* CFWorldNodeDecalSystem::AddCustomDecal(_TBPrimVertex* vertsIn, unsigned char n, float life,
                                                     unsigned char decalSize, int makeDegenerates) {
  return AddCustomDecalChecked(vertsIn, n, life, decalSize, makeDegenerates);
}

// Covers the repeated end vertices too, so all of the decal's vertices keep one alpha. Spare
// vertices of the run beyond noofVerts are left, as they draw nothing.
void CFWorldNodeDecalSystem::SetDecalAlpha(_TFDecalInfo* d, unsigned a) {
  if (!d || !vertexBuffer) return;
  _TBPrimVertex* verts = (_TBPrimVertex*)bdVertexBufferLock(vertexBuffer, 0);
  if (!verts) return;
  for (int k = 0; k < d->noofVerts; ++k) verts[d->firstVertIndex + k].rgba[3] = (unsigned char)a;
  bdVertexBufferUnlock(vertexBuffer);
}

// --- Moving and camera-facing decals -----------------------------------------------------------------

_TFDecalMovingInfo* CFWorldNodeDecalSystem::AllocateDecalMovingInfo() {
  if (!decalMovingInfo) return nullptr;
  if (noofMovingDecals >= maxMovingDecals)
    if (!(decalFlags & FDECALSYSTEMFLAG_REPLACEOLDDECALS) || !RemoveOldestDecal(EFDECALTYPE_MOVING)) return nullptr;
  for (int i = 0; i < maxMovingDecals; ++i)
    if (!decalMovingInfo[i].used) {
      decalMovingInfo[i].used = 1;
      ++noofMovingDecals;
      return &decalMovingInfo[i];
    }
  return nullptr;
}

// Works as the moving table does, but recycles camera-facing decals only, so that one kind does
// not push out the other.
_TFDecalCameraFacingInfo* CFWorldNodeDecalSystem::AllocateDecalCameraFacingInfo() {
  if (!decalCameraFacingInfo) return nullptr;
  if (noofCameraFacingDecals >= maxCameraFacingDecals)
    if (!(decalFlags & FDECALSYSTEMFLAG_REPLACEOLDDECALS) || !RemoveOldestDecal(EFDECALTYPE_CAMERAFACING)) return nullptr;
  for (int i = 0; i < maxCameraFacingDecals; ++i)
    if (!decalCameraFacingInfo[i].used) {
      decalCameraFacingInfo[i].used = 1;
      ++noofCameraFacingDecals;
      return &decalCameraFacingInfo[i];
    }
  return nullptr;
}

// Multiplies a row vector by the matrix, whose fourth row is the translation. With w at 1 a point
// is moved along; with w at 0 a direction is just turned. It writes four floats, the last one
// being 1 in either case, so d needs room for four. The temporary lets d and p overlap.
static void TransformPoint(float* d, const TBMatrix m, const float* p, float w) {
  float out[3];
  for (int j = 0; j < 3; ++j) out[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + w * m[3][j];
  d[0] = out[0], d[1] = out[1], d[2] = out[2], d[3] = 1.0f;
}

// Stores up to six vertices and the normal in the node's own space, from which
// PositionDecalFromNode rebuilds them. With an unturned node at x = 10, a vertex at 12 is kept as
// 2; once the node is at 15 the vertex is drawn at 17. If no slot is free the decal simply stays
// where it is.
void CFWorldNodeDecalSystem::AttachDecalToNode(_TFDecalInfo* d, CFWorldNodeAdvanced* node) {
  if (!d || !node || !node->transform || !vertexBuffer) return;
  // The slot is taken before the moving flag is set, so recycling the oldest moving decal cannot
  // pick a decal that is only now being attached.
  _TFDecalMovingInfo* m = AllocateDecalMovingInfo();
  if (!m) return;
  d->flags |= FDECALFLAG_MOVING;
  d->movingInfo = m;
  m->attachedNode = node;
  TBMatrix inv;
  node->transform->GetInverseMatrix(inv);
  if (_TBPrimVertex* verts = (_TBPrimVertex*)bdVertexBufferLock(vertexBuffer, 0)) {
    const _TBPrimVertex* v = verts + d->firstVertIndex;
    const float n[3] = {v[0].xn, v[0].yn, v[0].zn};
    TransformPoint(m->normal, inv, n, 0.0f);
    for (int k = 0; k < 6 && k < d->noofVerts; ++k) {
      const float p[3] = {v[k].x, v[k].y, v[k].z};
      TransformPoint(m->vertex[k], inv, p, 1.0f);
    }
    bdVertexBufferUnlock(vertexBuffer);
  }
}

void CFWorldNodeDecalSystem::PositionDecalFromNode(_TFDecalInfo* d) {
  if (!d || !d->movingInfo || !vertexBuffer) return;
  _TFDecalMovingInfo* m = d->movingInfo;
  if (!m->attachedNode || !m->attachedNode->transform) return;
  TBMatrix mat;
  m->attachedNode->transform->GetMatrix(mat);
  _TBPrimVertex* verts = (_TBPrimVertex*)bdVertexBufferLock(vertexBuffer, 0);
  if (!verts) return;
  float n[4];
  TransformPoint(n, mat, m->normal, 0.0f);
  for (int k = 0; k < 6 && k < d->noofVerts; ++k) {
    float p[4];
    TransformPoint(p, mat, m->vertex[k], 1.0f);
    _TBPrimVertex& v = verts[d->firstVertIndex + k];
    v.x = p[0], v.y = p[1], v.z = p[2];
    v.xn = n[0], v.yn = n[1], v.zn = n[2];
  }
  bdVertexBufferUnlock(vertexBuffer);
}

// The running count of moving decals ends the loop at once when there are none.
void CFWorldNodeDecalSystem::UpdateMovingDecals() {
  for (int i = 0; i < allocatedDecals && noofMovingDecals; ++i)
    if ((decalInfo[i].flags & (FDECALFLAG_ACTIVE | FDECALFLAG_MOVING)) == (FDECALFLAG_ACTIVE | FDECALFLAG_MOVING))
      PositionDecalFromNode(&decalInfo[i]);
}

// Removes the moving decals tied to one node, or all moving decals when node is null. Attached
// decals read their node's transform at every draw, so this has to happen before the node goes
// away.
void CFWorldNodeDecalSystem::RemoveDecalsAttachedTo(CFWorldNodeAdvanced* node) {
  for (int i = 0; i < allocatedDecals; ++i) {
    _TFDecalInfo* d = &decalInfo[i];
    if ((d->flags & (FDECALFLAG_ACTIVE | FDECALFLAG_MOVING)) != (FDECALFLAG_ACTIVE | FDECALFLAG_MOVING)) continue;
    if (node && (!d->movingInfo || d->movingInfo->attachedNode != node)) continue;
    RemoveDecal(d);
  }
}

// Records the decal's present shape as the base for later turns. A negative limit selects the
// system's own value. It turns the decal at once if there is a camera, instead of leaving it until
// its turn in Update.
void CFWorldNodeDecalSystem::MakeDecalCameraFacing(_TFDecalInfo* d, float dotProductLimit, float distanceLimit) {
  if (!d || !vertexBuffer) return;
  _TFDecalCameraFacingInfo* c = AllocateDecalCameraFacingInfo();
  if (!c) return;
  d->flags |= FDECALFLAG_CAMERAFACING;
  d->cameraFacingInfo = c;
  c->dotProductLimit = dotProductLimit < 0.0f ? cameraFacingParams.dotProductLimit : dotProductLimit;
  c->distanceLimit = distanceLimit < 0.0f ? cameraFacingParams.distanceLimit : distanceLimit;
  if (_TBPrimVertex* verts = (_TBPrimVertex*)bdVertexBufferLock(vertexBuffer, 0)) {
    const _TBPrimVertex* v = verts + d->firstVertIndex;
    Set(c->normal, v[0].xn, v[0].yn, v[0].zn);
    float sum[3] = {0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 6 && k < d->noofVerts; ++k) {
      Set(c->vertex[k], v[k].x, v[k].y, v[k].z);
      for (int j = 0; j < 3; ++j) sum[j] += c->vertex[k][j];
    }
    // The repeated ends do not shift the centre of a square: they double two opposite corners, so
    // the six vertices still average to its middle.
    Set(c->centre, sum[0] / (float)d->noofVerts, sum[1] / (float)d->noofVerts, sum[2] / (float)d->noofVerts);
    bdVertexBufferUnlock(vertexBuffer);
  }
  if (CFTransform* view = fCurrentCamera ? fCurrentCamera->GetViewTransform() : nullptr)
    UpdateCameraFacingDecal(d, view->position);
}

// Turns the decal towards cameraPos if it has drifted far enough. The stored vertices are never
// changed, so each turn starts from the original shape and errors do not add up.
void CFWorldNodeDecalSystem::UpdateCameraFacingDecal(_TFDecalInfo* d, const float* cameraPos) {
  _TFDecalCameraFacingInfo* c = d ? d->cameraFacingInfo : nullptr;
  if (!c || !vertexBuffer) return;
  const float D[3] = {cameraPos[0] - c->centre[0], cameraPos[1] - c->centre[1], cameraPos[2] - c->centre[2]};
  const float dist = ApproxSqrt(Dot(D, D));
  // A camera exactly at the centre gives no direction to face, so the decal keeps its last one.
  if (dist <= 0.0f) return;
  const float U[3] = {D[0] / dist, D[1] / dist, D[2] / dist};
  // Three cases turn the decal: the camera is within a positive distance limit, the dot limit of 1
  // or more asks for a turn each time, or the view has left the allowed angle. With a limit of
  // 0.985, about 10 degrees, a shift of 8 degrees (0.990) is ignored and one of 12 (0.978) turns
  // it.
  const bool turn = (c->distanceLimit > 0.0f && dist <= c->distanceLimit) || c->dotProductLimit >= 1.0f ||
                    Dot(U, c->normal) < c->dotProductLimit;
  if (!turn) return;
  float N[3], R[3], V[3];
  // The distance came from an approximate root, so U has only roughly unit length and is
  // normalised again for the axes.
  Unit(N, U);
  for (float& x : N) x = -x;
  // Looking almost straight up or down, the y axis is nearly parallel to N and their cross product
  // nearly vanishes; the x axis takes its place.
  if (fabsf(U[1]) > 0.999f) {
    const float xAxis[3] = {1.0f, 0.0f, 0.0f};
    Cross(R, N, xAxis);
  } else {
    const float yAxis[3] = {0.0f, 1.0f, 0.0f};
    Cross(R, yAxis, N);
  }
  Unit(R, R);
  Cross(V, N, R);
  _TBPrimVertex* verts = (_TBPrimVertex*)bdVertexBufferLock(vertexBuffer, 0);
  if (!verts) return;
  for (int k = 0; k < 6 && k < d->noofVerts; ++k) {
    // The offset's x goes along R, its y along V and its z along N. A decal laid out in the
    // world's xy plane, with z offsets of 0, thus ends up square to the camera; a shape built in
    // another plane keeps that tilt.
    const float q[3] = {c->vertex[k][0] - c->centre[0], c->vertex[k][1] - c->centre[1], c->vertex[k][2] - c->centre[2]};
    _TBPrimVertex& v = verts[d->firstVertIndex + k];
    // Row vectors: q x M with M's rows R, V and N.
    v.x = c->centre[0] + q[0] * R[0] + q[1] * V[0] + q[2] * N[0];
    v.y = c->centre[1] + q[0] * R[1] + q[1] * V[1] + q[2] * N[1];
    v.z = c->centre[2] + q[0] * R[2] + q[1] * V[2] + q[2] * N[2];
    v.xn = U[0], v.yn = U[1], v.zn = U[2];
  }
  bdVertexBufferUnlock(vertexBuffer);
  // The next angle test measures from this direction. If the lock failed above, it is not reached,
  // and the turn is tried again later.
  Set(c->normal, U[0], U[1], U[2]);
}

// --- Update and drawing ----------------------------------------------------------------------------------

void CFWorldNodeDecalSystem::Update() {
  CFWorldNode::Update();
  // The polls stop here rather than in FreeVertices, so removing the last decal costs one more
  // call, after which the node sleeps until a new decal arrives.
  if (!noofDecals) {
    PollsOn(0);
    return;
  }
  // The oldest candidate is rebuilt from scratch on each update, because lives change and the
  // previous one may be gone.
  oldestDecalLife = FDECAL_PERMANENT_LIFE;
  oldestDecal = nullptr;
  const float dt = CFSystem::deltaTSeconds;
  const int delay = cameraFacingParams.updateDelayFrames > 0 ? cameraFacingParams.updateDelayFrames : 1;
  // Camera-facing updates are spread over frames. With a delay of 3, a frame whose bFlipCount is a
  // multiple of 3 starts at 1 and serves the 1st, 4th and 7th such decal, the next frame the 2nd
  // and 5th, and the one after the 3rd and 6th.
  int countdown = (int)(bFlipCount % (u32)delay) + 1;
  CFTransform* view = fCurrentCamera ? fCurrentCamera->GetViewTransform() : nullptr;
  for (int i = 0; i < allocatedDecals; ++i) {
    _TFDecalInfo* d = &decalInfo[i];
    if (!(d->flags & FDECALFLAG_ACTIVE)) continue;
    // The protection lasts until this pass: the decal is neither aged, turned nor offered as
    // oldest, and from the next update on it is treated like the others.
    if (d->flags & FDECALFLAG_DONTREMOVETHISFRAME) {
      d->flags &= (unsigned char)~FDECALFLAG_DONTREMOVETHISFRAME;
      continue;
    }
    if (!(d->flags & FDECALFLAG_PERMANENT)) {
      // Only a life that crosses from above zero expires. A decal added with a life of 0 stays
      // until it is recycled, but still counts down: after three seconds it stands at -3, which
      // ranks it as older than any decal with time left.
      if (d->life > 0.0f) {
        d->life -= dt;
        if (d->life <= 0.0f) {
          RemoveDecal(d);
          continue;
        }
      } else {
        d->life -= dt;
      }
      if (d->life < oldestDecalLife) oldestDecalLife = d->life, oldestDecal = d;
    }
    if ((d->flags & FDECALFLAG_CAMERAFACING) && --countdown == 0) {
      if (view) UpdateCameraFacingDecal(d, view->position);
      countdown = delay;
    }
  }
}

void CFWorldNodeDecalSystem::Render_Foreground(TFRoomViewInfo*) {
  if (!noofDecals) {
    PollsOn(0);
    return;
  }
  if (!vertexBuffer || !vertInfo) return;
  // Attached decals are placed at draw time, so they follow the node's transform as it stands now
  // and not as it was at the last update.
  UpdateMovingDecals();
  if (zBias != 0.0f) bdSetZBias(zBias);
  // The vertices are already in world space, including those of attached decals, so no object
  // transform may be applied to them.
  bdSetIdentityObjectMatrix();
  bdSetTexture(0, texturePtr);
  // The node's own state block takes precedence. Without one, these defaults apply unless
  // dontSetRenderStates leaves the states to whoever set them last.
  if (renderStates) {
    frSetRenderStateBlock(renderStates);
  } else if (!nodeFlags.dontSetRenderStates) {
    bdSetRenderState(BDRENDERSTATE_LIGHTING, 1, 0);
    bdSetRenderState(BDRENDERSTATE_ZWRITE, 0, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
    bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, BDBLENDMODE_BLEND, 0);
  }
  // A free run at the front need not be drawn; its first mark is its length. With vertices 0 to 9
  // free and maxVertIndex at 29, the draw starts at 10 and takes 20. Gaps in between are drawn,
  // but have no area.
  const int start = vertInfo[0].emptySpace > 0 ? vertInfo[0].emptySpace : 0;
  if (maxVertIndex >= start) bdDrawPrimitiveVB(BDPRIMTYPE_TRIANGLESTRIP, vertexBuffer, start, maxVertIndex - start + 1);
  // The bias is device state shared with later drawing, so it is put back to zero.
  if (zBias != 0.0f) bdSetZBias(0.0f);
}

// --- Texture resource ----------------------------------------------------------------------------------

void CFWorldNodeDecalSystem::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                                                     unsigned int localPackageCRC) {
  CFWorldNodeAdvanced::RegisterResourceClients(worldPtr, globalPackageCRC, localPackageCRC);
  // Without a deploy location no client is registered, and the decals are drawn with a null
  // texturePtr unless Load is called some other way.
  if (textureDeployLocation) fRegisterResourceClientEx(this, worldPtr, globalPackageCRC, localPackageCRC, textureDeployLocation, 0);
}

// With a package index the texture is looked up by CRC under that package's id; without one it is
// loaded by CRC alone. A texture that cannot be had is not reported: the return value is 1 in
// every case.
int CFWorldNodeDecalSystem::Load(_TBPackageIndex* pakIndex) {
  CFResourceClient::Load(pakIndex);
  if (textureCRC) {
    if (pakIndex)
      texturePtr = (_TBTexture*)bkFindResourceByCRC(EBRESTYPE_TEXTURE, textureCRC, pakIndex->id, 0xDEFA, 1);
    else
      texturePtr = (_TBTexture*)bLoadResourceByCRC(nullptr, textureCRC, EBRESTYPE_TEXTURE, 0xDEFA);
  }
  return 1;
}

void CFWorldNodeDecalSystem::Unload() {
  // Only the pointer is dropped, so that drawing no longer refers to the texture; nothing is
  // released here. Decals and their vertices are kept, and a later Load gives them their texture
  // again.
  texturePtr = nullptr;
  CFResourceClient::Unload();
}
