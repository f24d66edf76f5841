// Navigation meshes: the record, the fix-up of links and of the shared route finder, and the geometric
// queries (is a point in a zone, how far is a point from a zone, which zone holds a point).
#include "frRuntime/CFWorldNodeNavMesh.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "bMaths/vector.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFNavMeshRouteFinder.h"
#include "frRuntime/CFWorldSector.h"

#define NAVMESH_TAG "File", 0, 0x2001

CFWorldNode* NodeFactory_CFWorldNodeNavMesh() { return new ("File", 0, 0x1001) CFWorldNodeNavMesh(); }

// Corner 0 is the lowest z of a rectangle. In a triangle either corner 0 or corner 2 can be the
// lowest, so the smaller is taken. The queries pair this with corner 1 as the highest z, corner 0
// as the lowest x and corner 2 as the highest x.
float _TFNavMeshZone::MinZ() const {
  if (!IsTriangle()) return corners[0][1];
  return corners[0][1] < corners[2][1] ? corners[0][1] : corners[2][1];
}

// Zones differ in size because each is followed by its own edge pointers, so zone n is reached by
// stepping over the n zones before it and plain array indexing would land inside a zone. The cost
// grows with zoneNum, and nothing here checks the upper end; ZoneAt does that.
_TFNavMeshZone* getZone(_TFNavMeshZone* array, int zoneNum) {
  _TFNavMeshZone* z = array;
  for (int i = 0; i < zoneNum && z; ++i) z = (_TFNavMeshZone*)((char*)z + z->Size());
  return z;
}

CFWorldNodeNavMesh::CFWorldNodeNavMesh()
    : CFWorldNode(EFWORLDNODETYPE_AI, EFWORLDNODESUBTYPE_NAVMESH),
      noofVerts(0),
      verts(nullptr),
      noofSoftEdges(0),
      noofHardEdges(0),
      noofZones(0),
      zones(nullptr),
      noofEdges(0),
      edges(nullptr),
      assignedRouteFinder(nullptr),
      noofMeshLinks(0),
      meshLinks(nullptr),
      heuristicWeight(1.0f),
      boundaryWidth(0.0f),
      maxEdgeHeight(0.0f),
      midEdgeHeight(0.0f),
      meshDepth(0.0f),
      meshHeight(0.0f) {
  navMeshFlags.allFlags = 0;
  pollFlags.update = 1;
  pollFlags.renderMidground = 0;
  pollFlags.renderForeground = 0;
  // Identity in both directions lets a mesh without a transform treat its local coordinates as
  // world coordinates.
  memcpy(navMeshToWorld, bIdentityMatrix, sizeof(TBMatrix));
  memcpy(worldToNavMesh, bIdentityMatrix, sizeof(TBMatrix));
}

// The item classes are released first, while the edges and zones that point to them still exist.
// noofZones counts just the zones already set up, so a mesh whose parsing stopped halfway can be
// walked as well.
CFWorldNodeNavMesh::~CFWorldNodeNavMesh() {
  for (int i = 0; edges && i < noofEdges; ++i)
    if (edges[i].entityClass) edges[i].entityClass->Release();
  _TFNavMeshZone* z = zones;
  for (int i = 0; z && i < noofZones; ++i, z = (_TFNavMeshZone*)((char*)z + z->Size()))
    if (z->entityClass) z->entityClass->Release();
  // Vertices, edges and zones share one allocation that starts at verts, so this single free
  // covers the three of them. Freeing edges or zones separately would hand the heap a pointer into
  // the middle of a block.
  if (verts) bkHeapFree(verts);
  verts = nullptr;
  zones = nullptr;
  edges = nullptr;
  LeaveRouteFinder();
  if (meshLinks) bkHeapFree(meshLinks);
  meshLinks = nullptr;
}

// The route finder is shared by the meshes listed in it, and the last one to leave frees it. With
// three meshes, the first two departures raise the count to 1 and 2 and clear their slots; the
// third makes it 3, which equals noofMeshes, and the block goes.
void CFWorldNodeNavMesh::LeaveRouteFinder() {
  _CFNavMeshRouteFinder* finder = assignedRouteFinder;
  if (!finder) return;
  assignedRouteFinder = nullptr;
  ++finder->noofDeletedMeshes;
  if (finder->noofDeletedMeshes < finder->noofMeshes) {
    // The slot is emptied so that the finder keeps no pointer to a destroyed mesh. The array is
    // not compacted, so code that walks it has to expect null entries.
    for (int i = 0; i < finder->noofMeshes; ++i)
      if (finder->meshes[i] == this) finder->meshes[i] = nullptr;
    return;
  }
  bkHeapFree(finder);
}

// Checked access for indices that come from data, such as a link's otherZoneIndex: a bad index
// gives null instead of a walk past the last zone.
_TFNavMeshZone* CFWorldNodeNavMesh::ZoneAt(int i) {
  if (i < 0 || i >= noofZones || !zones) return nullptr;
  return getZone(zones, i);
}

// True for a triangle without width or depth, which would make the queries divide by zero. The
// comparisons are written as "not greater than zero", so a NaN corner coordinate counts as
// degenerate too. Rectangles are never reported, since their tests need no division.
bool CFWorldNodeNavMesh::IsDegenerate(const _TFNavMeshZone* zone) {
  if (!zone->IsTriangle()) return false;
  return !(zone->corners[2][0] - zone->corners[0][0] > 0.0f) || !(zone->corners[1][1] - zone->MinZ() > 0.0f);
}

// --- The record ---------------------------------------------------------------------------------

namespace {

/// The class record of the zones or the edges and how its items read their own values.
struct ItemClassRecord {
  CFEntityClass* entityClass = nullptr;  // the reference the record returned
  int kind = 0;
  bool named = false;  // a class name other than "<noentclass>"
};

/// One class record, read without its values; the kind is kept for the items' value records.
ItemClassRecord ReadItemClassRecord(CFWorldFileParser* parser) {
  ItemClassRecord r;
  char name[64];
  parser->fGetNextToken(name, sizeof name);
  // Leaves named false and kind 0, which tells ReadItemClassValues that no values follow the
  // items.
  if (!strcmp(name, "<noentclass>")) return r;
  r.named = true;
  r.kind = parser->fGetNextInt();
  const unsigned int runtime = parser->fGetNextHex8(0);
  parser->fGetNextHex8(0);
  const int tokenCount = parser->fGetNextInt();
  r.entityClass = frGetEntityClass(bkStringLwrCRC(name, 0), r.kind == 1);
  // An unknown class costs a warning, not the whole load. Its tokens are skipped to keep the
  // reader in step, and named and kind stay set so that the values stored with each item can be
  // skipped in the same way.
  if (!r.entityClass) {
    ++parser->parseWarnings;
    bkPrintf("CFWorldNodeNavMesh::ParseNode: *** WARNING unknown entity class '%s' (line %d)\n", name, parser->vwtLine);
    for (int i = 0; i < tokenCount && !parser->fAtEnd(); ++i) parser->fSkipNextToken();
    return r;
  }
  r.entityClass->runtimeCRC = runtime;
  return r;
}

/// The class values after one item: the item's class (a reference it owns) or null.
CFEntityClass* ReadItemClassValues(CFWorldFileParser* parser, const ItemClassRecord& r) {
  // A global class is one shared instance: the item takes a further reference and reads nothing
  // from the record. That reference is what the destructor later releases.
  if (r.entityClass && r.entityClass->classFlags.global) {
    r.entityClass->AddRef();
    return r.entityClass;
  }
  // Without a class, values follow an item only if the record named a class of non-zero kind.
  // Reading on in the other cases would swallow tokens that belong to the next item.
  if (!r.entityClass && (!r.named || r.kind == 0)) return nullptr;
  const unsigned int runtime = parser->fGetNextHex8(0);
  const unsigned int contents = parser->fGetNextHex8(0);
  const int tokenCount = parser->fGetNextInt();
  if (!r.entityClass) {
    for (int i = 0; i < tokenCount && !parser->fAtEnd(); ++i) parser->fSkipNextToken();
    return nullptr;
  }
  // Each item gets its own copy, because the values read next differ from item to item. If no copy
  // can be made, the values still have to be consumed.
  CFEntityClass* own = r.entityClass->ReplicateEntityClass();
  if (!own) {
    for (int i = 0; i < tokenCount && !parser->fAtEnd(); ++i) parser->fSkipNextToken();
    return nullptr;
  }
  own->runtimeCRC = runtime;
  // The values are parsed only if the checksum in the record equals that of the class as it is
  // now. On a mismatch the stored values may not line up with the members, so the copy is
  // initialised by InitEntityClass and the tokens are passed over.
  if (contents == r.entityClass->classContentsCrc) {
    if (own->Parse(parser)) own->classFlags.parseWarnings = 1;
  } else {
    own->InitEntityClass();
    for (int i = 0; i < tokenCount && !parser->fAtEnd(); ++i) parser->fSkipNextToken();
  }
  return own;
}

/// A count read from the record: not negative and no more than the bytes left (every item takes at
/// least one byte), so that a count cannot ask for more memory than the script could describe.
bool CountFits(CFWorldFileParser* parser, int count) {
  return count >= 0 && (size_t)count <= (size_t)(parser->vwtEnd - parser->vwtPos);
}

// Rounds up to a multiple of 8: 12 gives 19 & ~7 = 16, and 16 stays 16. It is applied to the
// vertex bytes so that the edge records behind them, which hold pointers, start aligned.
size_t AlignUp(size_t n) { return (n + 7) & ~(size_t)7; }

}  // namespace

void CFWorldNodeNavMesh::ParseNode(CFMode_World* world) {
  CFWorldNode::ParseNode(world);
  if (world->parseStatus == EFPARSESTATUS_FAILED) return;
  // The matrices are taken before ParseMesh because a world-space mesh replaces them with identity
  // there; the other order would undo that.
  if (transform) transform->GetBothMatrices(navMeshToWorld, worldToNavMesh);
  // ParseMesh can return false without having set a reason, so the general message is given only
  // when no failure is recorded yet.
  if (!ParseMesh(world) && world->parseStatus != EFPARSESTATUS_FAILED) world->fFailParse("a malformed navigation mesh");
}

bool CFWorldNodeNavMesh::ParseMesh(CFMode_World* world) {
  CFWorldFileParser* parser = world;
  char reason[160];
  // Reports the failure with the mesh's crc and the offending value, and returns false so that
  // callers can write "return fail(...)". Nothing is freed here; what was read so far stays with
  // the mesh for the destructor.
  auto fail = [&](const char* what, int value) {
    snprintf(reason, sizeof reason, "navigation mesh 0x%08x: %s (%d)", crc, what, value);
    world->fFailParse(reason);
    return false;
  };

  // Items 1 to 5 and the data block.
  const int verticesRead = parser->fGetNextInt();
  const int softRead = parser->fGetNextInt();
  const int hardRead = parser->fGetNextInt();
  const int rectangles = parser->fGetNextInt();
  const int triangles = parser->fGetNextInt();
  if (!CountFits(parser, verticesRead)) return fail("a vertex count out of range", verticesRead);
  if (!CountFits(parser, softRead)) return fail("a soft-edge count out of range", softRead);
  if (!CountFits(parser, hardRead)) return fail("a hard-edge count out of range", hardRead);
  if (!CountFits(parser, rectangles)) return fail("a rectangle count out of range", rectangles);
  if (!CountFits(parser, triangles)) return fail("a triangle count out of range", triangles);
  // Two counts that pass singly can still be too large together: with 100 bytes left, 60 soft and
  // 60 hard edges each fit, but their sum of 120 does not.
  if (!CountFits(parser, softRead + hardRead)) return fail("an edge count out of range", softRead + hardRead);
  if (!CountFits(parser, rectangles + triangles)) return fail("a zone count out of range", rectangles + triangles);
  // A hard edge borders one zone and a soft edge two, which fixes how many edge pointers the zones
  // need. Two rectangles sharing one side have 6 hard edges and 1 soft one: 6 + 2 * 1 = 8
  // pointers, four for each.
  const size_t edgeRefs = (size_t)hardRead + 2 * (size_t)softRead;
  const size_t vertBytes = AlignUp((size_t)verticesRead * 2 * sizeof(float));
  const size_t edgeBytes = (size_t)(softRead + hardRead) * sizeof(_TFNavMeshEdge);
  const size_t zoneBytes = (size_t)(rectangles + triangles) * sizeof(_TFNavMeshZone) + edgeRefs * sizeof(_TFNavMeshEdge*);
  const size_t blockBytes = vertBytes + edgeBytes + zoneBytes;
  // The limit is 1 GiB, which also keeps the size within the unsigned int passed to the heap. The
  // message gives the size in MiB.
  if (blockBytes > 0x40000000u) return fail("a mesh too large", (int)(blockBytes >> 20));
  // The block must start zeroed. noofEdges is set to its full value before the edges are read, so
  // after a failure the destructor visits unread edges and relies on their entityClass being null;
  // the zone loop likewise relies on zoneBehind starting as null. An empty mesh still gets 8
  // bytes, so null means only that memory ran out.
  char* block = (char*)bkHeapCalloc((unsigned int)(blockBytes ? blockBytes : 8), 0, NAVMESH_TAG);
  if (!block) return fail("no memory for the mesh's data", (int)blockBytes);
  if (verts) bkHeapFree(verts);
  verts = (float*)block;
  edges = (_TFNavMeshEdge*)(block + vertBytes);
  zones = (_TFNavMeshZone*)(block + vertBytes + edgeBytes);
  noofVerts = verticesRead;
  noofSoftEdges = softRead;
  noofHardEdges = hardRead;
  noofEdges = softRead + hardRead;
  noofZones = 0;  // grows as zones are read, so that a failed read frees only what was made

  // Items 6 to 12.
  maxEdgeHeight = parser->fGetNextFloat();
  midEdgeHeight = parser->fGetNextFloat();
  heuristicWeight = parser->fGetNextFloat();
  boundaryWidth = parser->fGetNextFloat();
  meshHeight = parser->fGetNextFloat();
  meshDepth = parser->fGetNextFloat();
  navMeshFlags.worldSpace = parser->fGetNextInt() != 0;
  // The vertices of a world-space mesh are already in world coordinates. The placement is
  // therefore reset to no offset, unit scale and the identity quaternion (0, 0, 0, 1); otherwise
  // the node's own position would be applied on top.
  if (navMeshFlags.worldSpace && transform) {
    transform->position[0] = transform->position[1] = transform->position[2] = 0.0f;
    transform->position[3] = 1.0f;
    transform->scale[0] = transform->scale[1] = transform->scale[2] = 1.0f;
    transform->orientation[0] = transform->orientation[1] = transform->orientation[2] = 0.0f;
    transform->orientation[3] = 1.0f;
    transform->flags.dirtyTransform = 1;
    // The second transform is brought into line as well, so that it does not bring the old
    // placement back.
    if (nextTransform && nextTransform != transform) {
      nextTransform->CopyPlacement(transform);
      nextTransform->flags.dirtyTransform = 1;
    }
    memcpy(navMeshToWorld, bIdentityMatrix, sizeof(TBMatrix));
    memcpy(worldToNavMesh, bIdentityMatrix, sizeof(TBMatrix));
  }

  // Items 13 and 14.
  ItemClassRecord zoneClass = ReadItemClassRecord(parser);
  // The guard that releases both records is set up only after the second one has been read, so
  // this early exit has to release the first by hand.
  if (parser->parseStatus == EFPARSESTATUS_FAILED) {
    if (zoneClass.entityClass) zoneClass.entityClass->Release();
    return false;
  }
  ItemClassRecord edgeClass = ReadItemClassRecord(parser);
  // Its destructor runs on every return below, failed or not, and drops the two references held by
  // the records. The items are unaffected, as each holds a reference or a copy of its own.
  struct ReleaseRecords {
    ItemClassRecord& a;
    ItemClassRecord& b;
    ~ReleaseRecords() {
      if (a.entityClass) a.entityClass->Release();
      if (b.entityClass) b.entityClass->Release();
    }
  } releaseRecords{zoneClass, edgeClass};
  if (parser->parseStatus == EFPARSESTATUS_FAILED) return false;

  // Item 15: the vertices.
  for (int i = 0; i < noofVerts; ++i) {
    // A vertex is a pair of floats, x then z. Height is not stored per vertex but per zone, in
    // yPos.
    verts[2 * i] = parser->fGetNextFloat();
    verts[2 * i + 1] = parser->fGetNextFloat();
  }

  // Item 16: the edges, soft ones first.
  for (int i = 0; i < noofEdges; ++i) {
    _TFNavMeshEdge& e = edges[i];
    const int end0 = parser->fGetNextInt();
    const int end1 = parser->fGetNextInt();
    // Both indices are checked before they become pointers into verts. Edges and corners refer to
    // vertices by address, so two items that name the same vertex index hold equal pointers, which
    // EnsureEdgeDirection depends on.
    if (end0 < 0 || end0 >= noofVerts) return fail("an edge end vertex out of range", end0);
    if (end1 < 0 || end1 >= noofVerts) return fail("an edge end vertex out of range", end1);
    e.ends[0] = verts + 2 * end0;
    e.ends[1] = verts + 2 * end1;
    e.flags.allFlags = 0;
    e.flags.soft = i < noofSoftEdges;
    // The side code becomes flag bits: 0 sets xSide, 1 sets positiveSide, 2 sets both and 5 sets
    // diagonal. Another value, such as 3, leaves these bits clear and is not an error.
    switch (parser->fGetNextInt()) {
      case 0: e.flags.xSide = 1; break;
      case 1: e.flags.positiveSide = 1; break;
      case 2: e.flags.xSide = e.flags.positiveSide = 1; break;
      case 5: e.flags.diagonal = 1; break;
      default: break;
    }
    e.height = parser->fGetNextFloat();
    e.entityClass = ReadItemClassValues(parser, edgeClass);
    if (parser->parseStatus == EFPARSESTATUS_FAILED) return false;
    if (parser->fAtEnd() && i + 1 < noofEdges) return fail("the data ends inside the edges", i);
  }

  // Items 17 and 18: the zones with their side groups.
  char* cursor = (char*)zones;
  char* const zonesEnd = (char*)zones + zoneBytes;
  const int zoneCount = rectangles + triangles;
  int degenerate = 0;
  for (int zi = 0; zi < zoneCount; ++zi) {
    const bool triangle = zi >= rectangles;
    const int noofCorners = triangle ? 3 : 4;
    // Makes sure that the fixed part of the zone fits before it is written. Earlier zones may have
    // used up the room if the record lists more edge references than the edge counts imply.
    if ((size_t)(zonesEnd - cursor) < sizeof(_TFNavMeshZone)) return fail("more edge references than the edges allow", zi);
    _TFNavMeshZone* z = (_TFNavMeshZone*)cursor;
    for (int c = 0; c < noofCorners; ++c) {
      const int v = parser->fGetNextInt();
      if (v < 0 || v >= noofVerts) return fail("a corner vertex out of range", v);
      z->corners[c] = verts + 2 * v;
    }
    z->corners[3] = triangle ? nullptr : z->corners[3];
    z->costMultiplier = parser->fGetNextFloat();
    z->yPos = parser->fGetNextFloat();
    // Has to be zero before the first Size() call below, since the zone's length follows from the
    // number of edges it holds.
    z->noofEdges = 0;
    z->mesh = this;
    z->flags.allFlags = 0;
    z->entityClass = nullptr;
    // The zone is counted as soon as its fields are valid and its class is null, so a failure in
    // the side groups leaves something the destructor can walk.
    ++noofZones;
    // There is one group for each side, in order round the zone. The group borders are not kept:
    // the edges go into one list in which neighbours meet at a vertex, and the walks in
    // EnsureEdgeDirection and GetConnectedHardEdge depend on that order.
    for (int g = 0; g < noofCorners; ++g) {
      const int count = parser->fGetNextInt();
      if (!CountFits(parser, count)) return fail("a side group count out of range", count);
      for (int k = 0; k < count; ++k) {
        const int ei = parser->fGetNextInt();
        if (ei < 0 || ei >= noofEdges) return fail("a zone's edge out of range", ei);
        // Tests for room for one more pointer before each append. The count in the record alone
        // does not guarantee it, as the same edge may be listed repeatedly.
        if ((size_t)(zonesEnd - cursor) < z->Size() + sizeof(_TFNavMeshEdge*))
          return fail("more edge references than the edges allow", ei);
        _TFNavMeshEdge* e = &edges[ei];
        // The first zone to name an edge becomes the one behind it, a later one the one in front.
        // A hard edge named once therefore has no zone in front.
        if (!e->zoneBehind)
          e->zoneBehind = z;
        else
          e->zoneInFront = z;
        if (!e->flags.soft) z->flags.hasHardEdges = 1;
        z->edges()[z->noofEdges++] = e;
      }
    }
    if (triangle) {
      float minX = z->corners[0][0], minZ = z->corners[0][1];
      for (int c = 1; c < 3; ++c) {
        if (z->corners[c][0] < minX) minX = z->corners[c][0];
        if (z->corners[c][1] < minZ) minZ = z->corners[c][1];
      }
      // The flags record where the right angle lies, with top meaning high z and left meaning low
      // x. Corners (0,0), (0,1), (1,0) give left alone; (0,0), (0,1), (1,1) give both; (0,0),
      // (1,1), (1,0) give neither; (0,1), (1,1), (1,0) give top alone. The tests are tried in this
      // order and the first match decides.
      if (z->corners[0][1] != minZ)
        z->flags.topCorner = 1;
      else if (z->corners[1][0] != minX) {
      } else if (z->corners[2][1] != minZ)
        z->flags.topCorner = z->flags.leftCorner = 1;
      else
        z->flags.leftCorner = 1;
      if (IsDegenerate(z)) ++degenerate;
    }
    z->entityClass = ReadItemClassValues(parser, zoneClass);
    if (parser->parseStatus == EFPARSESTATUS_FAILED) return false;
    // The step comes after the last edge was appended, since Size() grows with each one. Moving it
    // up would put the next zone on top of this one's edge list.
    cursor += z->Size();
    if (parser->fAtEnd() && zi + 1 < zoneCount) return fail("the data ends inside the zones", zi);
  }
  if (degenerate)
    bkPrintf("CFWorldNodeNavMesh::ParseNode: *** WARNING mesh 0x%08x: %d triangle zone(s) without width or depth hold no"
             " point\n",
             crc, degenerate);

  // Items 19 and 20: the links.
  const int links = parser->fGetNextInt();
  if (!CountFits(parser, links)) return fail("a link count out of range", links);
  if (meshLinks) bkHeapFree(meshLinks);
  meshLinks = nullptr;
  noofMeshLinks = 0;
  if (links) {
    meshLinks = (_TFNavMeshLink*)bkHeapCalloc((unsigned int)(links * sizeof(_TFNavMeshLink)), 0, NAVMESH_TAG);
    if (!meshLinks) return fail("no memory for the links", links);
    for (int i = 0; i < links; ++i) {
      const int ei = parser->fGetNextInt();
      // The index cannot be checked here because the other mesh may not have been read yet.
      // PostLoadFixup checks it through ZoneAt.
      const int zoneIndex = parser->fGetNextInt();
      const unsigned int meshCrc = parser->fGetNextHex8(0);
      if (ei < 0 || ei >= noofEdges) return fail("a link's edge out of range", ei);
      _TFNavMeshLink& l = meshLinks[i];
      l.edge = &edges[ei];
      // Marks the edge so that a search at the border of a zone looks through the links only where
      // one exists.
      l.edge->flags.connectedToOtherMesh = 1;
      l.otherZoneIndex = zoneIndex;
      l.otherMeshCrc = meshCrc;
      noofMeshLinks = i + 1;
    }
  }

  // Finish the edges.
  for (int i = 0; i < noofEdges; ++i) {
    // This pass has to wait for the last zone, because both calls below walk the edge lists of
    // neighbouring zones. The direction is settled first, so that hardEnd0 and hardEnd1 match the
    // final order of the ends.
    _TFNavMeshEdge& e = edges[i];
    if (e.flags.soft) {
      e.EnsureEdgeDirection();
      if (e.GetConnectedHardEdge(0)) e.flags.hardEnd0 = 1;
      if (e.GetConnectedHardEdge(1)) e.flags.hardEnd1 = 1;
    } else {
      e.flags.hardEnd0 = e.flags.hardEnd1 = 1;
    }
  }
  return true;
}

// Orders the ends so that ends[0] is the vertex shared with the previous edge in the list of the
// zone behind. If the previous edge joins Z and A and this one is stored as (B, A), it becomes (A,
// B).
void _TFNavMeshEdge::EnsureEdgeDirection() {
  _TFNavMeshZone* z = zoneBehind;
  if (!z || z->noofEdges == 0) return;
  _TFNavMeshEdge** list = z->edges();
  int i = 0;
  while (i < z->noofEdges && list[i] != this) ++i;
  // The list is circular: for the first of four edges, (0 + 4 - 1) % 4 = 3 picks the last. An edge
  // missing from the list is handled as if it were the first.
  _TFNavMeshEdge* before = i < z->noofEdges ? list[(i + z->noofEdges - 1) % z->noofEdges] : list[z->noofEdges - 1];
  // Both ends of the previous edge are compared, so it does not matter whether that edge has been
  // put in order yet.
  if (before->ends[0] == ends[0] || before->ends[1] == ends[0]) return;
  float* t = ends[0];
  ends[0] = ends[1];
  ends[1] = t;
}

// Turns about one end of the edge until a hard edge turns up. End 1 steps forward in the zone's
// list and end 0 backward; if the edge reached is soft, the walk crosses it into the zone on the
// other side and goes on from there. Null means that a zone was missing or no hard edge came
// within four steps.
_TFNavMeshEdge* _TFNavMeshEdge::GetConnectedHardEdge(int end) {
  _TFNavMeshZone* z = zoneBehind;
  _TFNavMeshEdge* current = this;
  // Four steps are one full turn where four rectangles meet: three further soft edges, then the
  // starting edge again.
  for (int step = 0; step < 4 && z && z->noofEdges > 0; ++step) {
    _TFNavMeshEdge** list = z->edges();
    int i = 0;
    while (i < z->noofEdges && list[i] != current) ++i;
    // With -1 the wrap-around below picks the first edge when stepping forward and the last when
    // stepping backward.
    if (i == z->noofEdges) i = -1;
    int next;
    if (end == 1)
      next = i + 1 >= z->noofEdges ? 0 : i + 1;
    else
      next = i - 1 < 0 ? z->noofEdges - 1 : i - 1;
    _TFNavMeshEdge* e = list[next];
    if (!e->flags.soft) return e;
    z = e->zoneBehind == z ? e->zoneInFront : e->zoneBehind;
    current = e;
  }
  return nullptr;
}

// --- Fix-up -----------------------------------------------------------------------------------

void CFWorldNodeNavMesh::PostLoadFixup(CFMode_World* worldPtr, int stage) {
  CFWorldNode::PostLoadFixup(worldPtr, stage);
  if (stage != 0) return;
  CFMode_World* w = sector ? sector->world : worldPtr;
  for (int i = 0; i < noofMeshLinks; ++i) {
    _TFNavMeshLink& l = meshLinks[i];
    // Cleared first, so that a link that cannot be resolved ends up null and not with an older
    // pointer. The searches test for null before they follow a link.
    l.otherMesh = nullptr;
    l.otherZone = nullptr;
    // Only a node of the mesh kind can be linked to; a sector or another kind of node leaves the
    // link without a mesh, and such a link is passed over.
    CFWorldNode* node = w && l.otherMeshCrc ? (CFWorldNode*)w->FindNodeByCrc(l.otherMeshCrc, nullptr, 0) : nullptr;
    CFWorldNodeNavMesh* other =
        node && node->IsNodeOfType(EFWORLDNODETYPE_AI, EFWORLDNODESUBTYPE_NAVMESH) ? dynamic_cast<CFWorldNodeNavMesh*>(node) : nullptr;
    _TFNavMeshZone* zone = other ? other->ZoneAt(l.otherZoneIndex) : nullptr;
    if (!other || !zone) {
      bkPrintf("CFWorldNodeNavMesh::PostLoadFixup: *** WARNING mesh 0x%08x: link %d names no zone of a mesh (0x%08x, %d)\n",
               crc, i, l.otherMeshCrc, l.otherZoneIndex);
      continue;
    }
    l.otherMesh = other;
    l.otherZone = zone;
  }

  // The first mesh to get here builds the finder for the meshes of the whole world and assigns it
  // to each, so the others return at this point.
  if (assignedRouteFinder || !w) return;
  auto forEachMesh = [&](auto&& fn) {
    for (int s = 0; s < w->noofSectors; ++s) {
      CFWorldSector* sec = w->sectors[s];
      if (!sec) continue;
      CFWorldNode* first = sec->firstNodeOfType[EFWORLDNODETYPE_AI];
      if (!first) continue;
      CFWorldNode* n = first;
      // The nodes of one type may form a ring, so the walk ends on coming back to the first node
      // as well as on null.
      do {
        if (n->subType == EFWORLDNODESUBTYPE_NAVMESH)
          if (CFWorldNodeNavMesh* m = dynamic_cast<CFWorldNodeNavMesh*>(n)) fn(m);
        n = n->nextOfType;
      } while (n && n != first);
    }
  };
  // Two passes over the same lists: the first gives the sizes for the allocation, the second fills
  // it. Meshes of 10 and 6 edges ask for 16 + 2 + 3 = 21 states. The lists must not change in
  // between, or k could run past the array.
  int meshCount = 0, edgeCount = 0;
  forEachMesh([&](CFWorldNodeNavMesh* m) {
    ++meshCount;
    edgeCount += m->noofEdges;
  });
  if (meshCount == 0) return;
  // One state per edge, plus the start state and a goal state for each leg of a route across meshes.
  _CFNavMeshRouteFinder* finder = CreateRouteFinder(edgeCount + meshCount + 3, meshCount);
  // The meshes keep a null finder here, so the next mesh to be fixed up tries again.
  if (!finder) {
    bkPrintf("CFWorldNodeNavMesh::PostLoadFixup: *** WARNING no memory for the route finder of %d meshes\n", meshCount);
    return;
  }
  int k = 0;
  forEachMesh([&](CFWorldNodeNavMesh* m) {
    finder->meshes[k++] = m;
    m->assignedRouteFinder = finder;
  });
}

// --- Queries ----------------------------------------------------------------------------------

int CFWorldNodeNavMesh::IsLocalPointInZone(float x, float y, float z, const _TFNavMeshZone* zone) const {
  const float dy = y - zone->yPos;
  // The height band is measured from the zone and includes its limits. With yPos 10, meshHeight 2
  // and meshDepth 0.5, heights from 9.5 to 12 pass.
  if (dy > meshHeight || dy < -meshDepth) return 0;
  const float zmin = zone->MinZ();
  if (x < zone->corners[0][0] || x > zone->corners[2][0] || z < zmin || z > zone->corners[1][1]) return 0;
  if (!zone->IsTriangle()) return 1;
  // Has to come before the two divisions below.
  if (IsDegenerate(zone)) return 0;
  const float u = (x - zone->corners[0][0]) / (zone->corners[2][0] - zone->corners[0][0]);
  const float h = zone->corners[1][1] - zmin;
  const bool top = zone->flags.topCorner, left = zone->flags.leftCorner;
  // u and v run from 0 to 1 across the box. With equal flags the hypotenuse is the line v = u
  // measured from low z; otherwise v is measured down from high z, which makes it v = u again.
  // Right angle at low x and low z, box 4 by 2: point (1, 0.5) has u = 0.25 and v = 0.75, so v >=
  // u and it is inside.
  if (top == left) {
    const float v = (z - zmin) / h;
    return top ? v >= u : v <= u;
  }
  const float v = (zone->corners[1][1] - z) / h;
  return left ? v >= u : v <= u;
}

// Height plays no part here, so a caller has to compare it separately, as the search below does.
// The result is squared, which is enough for comparing distances and avoids a square root.
float CFWorldNodeNavMesh::DistanceFromLocalPointToZoneSquared(float x, float z, const _TFNavMeshZone* zone,
                                                              float* closestPoint) const {
  const float x0 = zone->corners[0][0], x1 = zone->corners[2][0];
  const float z0 = zone->MinZ(), z1 = zone->corners[1][1];
  const float dx = x < x0 ? x0 - x : x > x1 ? x - x1 : 0.0f;
  const float dz = z < z0 ? z0 - z : z > z1 ? z - z1 : 0.0f;
  const float boxDist = dx * dx + dz * dz;
  const float cx = x < x0 ? x0 : x > x1 ? x1 : x;
  const float cz = z < z0 ? z0 : z > z1 ? z1 : z;
  auto boxResult = [&]() {
    // At distance 0 closestPoint is left as it was, so a caller cannot count on it being written.
    if (boxDist > 0.0f && closestPoint) {
      closestPoint[0] = cx;
      closestPoint[1] = cz;
    }
    return boxDist;
  };
  // A triangle without area is treated as its bounding box, which avoids dividing by a zero width
  // or depth.
  if (!zone->IsTriangle() || IsDegenerate(zone)) return boxResult();
  const float w = x1 - x0, h = z1 - z0;
  const float u = (x - x0) / w;
  const bool top = zone->flags.topCorner, left = zone->flags.leftCorner;
  const bool same = top == left;
  const float v = same ? (z - z0) / h : (z1 - z) / h;
  const bool inner = same ? (top ? v >= u : v <= u) : (left ? v >= u : v <= u);
  if (inner) return boxResult();
  float t = same ? (u + v) * 0.5f : (u + (1.0f - v)) * 0.5f;
  if (boxDist > 0.0f) t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
  // (t, t) on the hypotenuse when the flags are equal, (t, 1 - t) otherwise, in the (u, v) frame.
  const float hu = t;
  const float hv = same ? t : 1.0f - t;
  const float px = x0 + hu * w;
  const float pz = same ? z0 + hv * h : z1 - hv * h;
  const float ex = px - x, ez = pz - z;
  if (closestPoint) {
    closestPoint[0] = px;
    closestPoint[1] = pz;
  }
  return ex * ex + ez * ez;
}

// Tries the cheap candidates first: the guessed zone, then the zones across its soft edges and
// links. Only then does it scan this mesh and, on request, the linked zones. The scan falls back
// on the nearest zone, so the result need not contain the point.
_TFNavMeshZone* CFWorldNodeNavMesh::FindZoneFromLocalPosition(float x, float y, float z, _TFNavMeshZone* zoneGuess,
                                                             int useMeshLinks) {
  if (zoneGuess) {
    // The guess may belong to another mesh, whose own height limits and links then have to be
    // used.
    CFWorldNodeNavMesh* gm = zoneGuess->mesh;
    if (gm->IsLocalPointInZone(x, y, z, zoneGuess)) return zoneGuess;
    _TFNavMeshEdge** list = zoneGuess->edges();
    for (int i = 0; i < zoneGuess->noofEdges; ++i) {
      _TFNavMeshEdge* e = list[i];
      if (e->flags.soft) {
        _TFNavMeshZone* beyond = e->zoneBehind == zoneGuess ? e->zoneInFront : e->zoneBehind;
        if (beyond && gm->IsLocalPointInZone(x, y, z, beyond)) return beyond;
      }
      if (e->flags.connectedToOtherMesh) {
        _TFNavMeshZone* linked = nullptr;
        for (int k = 0; k < gm->noofMeshLinks; ++k)
          if (gm->meshLinks[k].edge == e) linked = gm->meshLinks[k].otherZone;
        if (linked && linked->mesh->IsLocalPointInZone(x, y, z, linked)) return linked;
      }
    }
  }
  _TFNavMeshZone* best = nullptr;
  float bestDist = 0.0f;
  // Returns true to end the search at distance 0, otherwise remembers the nearest zone so far.
  // Zones outside the height band are not even kept as nearest, so a point far above the mesh gets
  // null. On a tie the zone met first stays, because the comparison is strict.
  auto consider = [&](CFWorldNodeNavMesh* m, _TFNavMeshZone* zone) {
    const float dy = y - zone->yPos;
    if (dy > m->meshHeight || dy < -m->meshDepth) return false;
    if (IsDegenerate(zone)) return false;  // no area: it holds no point
    const float d = m->DistanceFromLocalPointToZoneSquared(x, z, zone, nullptr);
    if (d == 0.0f) {
      best = zone;
      return true;
    }
    if (!best || d < bestDist) {
      best = zone;
      bestDist = d;
    }
    return false;
  };
  _TFNavMeshZone* zone = zones;
  for (int i = 0; i < noofZones; ++i, zone = (_TFNavMeshZone*)((char*)zone + zone->Size()))
    if (consider(this, zone)) return zone;
  if (useMeshLinks)
    for (int i = 0; i < noofMeshLinks; ++i) {
      _TFNavMeshLink& l = meshLinks[i];
      // Skips links that PostLoadFixup could not resolve, and meshes that ask not to be searched.
      if (!l.otherMesh || !l.otherZone || l.otherMesh->navMeshFlags.dontLookForZones) continue;
      if (consider(l.otherMesh, l.otherZone)) return l.otherZone;
    }
  return best;
}

float CFWorldNodeNavMesh::GetDistanceToOtherMesh(const float* startPoint, const float* targetPoint,
                                                 CFWorldNodeNavMesh* targetMesh) const {
  // The points are (x, z) pairs in the coordinates of their own mesh, so each goes through its own
  // matrix before the two are compared in world space. Their local height is taken as 0, and the 1
  // in fourth place makes the matrix's translation count.
  const float a[4] = {startPoint[0], 0.0f, startPoint[1], 1.0f};
  const float b[4] = {targetPoint[0], 0.0f, targetPoint[1], 1.0f};
  float wa[4], wb[4];
  bmVanillaMatMultiplyVector2(wa, navMeshToWorld, a);
  bmVanillaMatMultiplyVector2(wb, targetMesh->navMeshToWorld, b);
  return bmVanillaVectorDistance(wa, wb);
}
