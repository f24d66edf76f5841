// Navigation meshes: a flat map of zones (axis-aligned rectangles and right triangles in the mesh's own
// horizontal plane, each at its own height) joined by edges. Soft edges can be crossed, hard edges are
// walls, and edges marked as connected lead into other meshes. All meshes of a world share one route
// finder (an A* search over the edges that can run in slices of steps).
#pragma once
#include <stddef.h>

#include "bMaths/mathsTypes.h"
#include "frRuntime/CFWorldNode.h"

class CFWorldNodeNavMesh;
struct _TFNavMeshEdge;
struct _TFNavMeshState;
struct _TFNavMeshLink;
struct _CFNavMeshRouteFinder;

/// Zone flags (flag n at 0x80000000 >> n).
union _TFNavMeshZoneFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 28;
    unsigned int impassable : 1;    // 3
    unsigned int leftCorner : 1;    // 2
    unsigned int topCorner : 1;     // 1
    unsigned int hasHardEdges : 1;  // 0: 0x80000000
  };
};

/// Edge flags (flag n at 0x80000000 >> n).
union _TFNavMeshEdgeFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 16;
    unsigned int user1 : 1;                 // 15
    unsigned int user2 : 1;                 // 14
    unsigned int user3 : 1;                 // 13
    unsigned int user4 : 1;                 // 12
    unsigned int user5 : 1;                 // 11
    unsigned int user6 : 1;                 // 10
    unsigned int user7 : 1;                 // 9
    unsigned int user8 : 1;                 // 8
    unsigned int hardEnd1 : 1;              // 7
    unsigned int hardEnd0 : 1;              // 6
    unsigned int connectedToOtherMesh : 1;  // 5
    unsigned int impassable : 1;            // 4
    unsigned int diagonal : 1;              // 3
    unsigned int positiveSide : 1;          // 2
    unsigned int xSide : 1;                 // 1
    unsigned int soft : 1;                  // 0: 0x80000000
  };
};

/// Mesh flags (flag n at 0x80000000 >> n).
union _TFNavMeshFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 30;
    unsigned int dontLookForZones : 1;  // 1
    unsigned int worldSpace : 1;        // 0: 0x80000000
  };
};

/// A zone, followed in memory by its noofEdges edge pointers (zones differ in size: getZone walks).
struct _TFNavMeshZone {
  float* corners[4];  // into the mesh's vertices; the fourth is null for a triangle
  int noofEdges;
  _TFNavMeshZoneFlags flags;
  float costMultiplier;
  CFEntityClass* entityClass;
  float yPos;
  CFWorldNodeNavMesh* mesh;
  /// The zone's edge list, stored right after the zone.
  _TFNavMeshEdge** edges() { return (_TFNavMeshEdge**)(this + 1); }
  _TFNavMeshEdge* const* edges() const { return (_TFNavMeshEdge* const*)(this + 1); }
  bool IsTriangle() const { return corners[3] == nullptr; }
  /// The smallest z of the zone's box.
  float MinZ() const;
  /// The bytes the zone takes with its edge list.
  size_t Size() const { return sizeof(_TFNavMeshZone) + (size_t)noofEdges * sizeof(_TFNavMeshEdge*); }
};

struct _TFNavMeshEdge {
  float* ends[2];  // into the mesh's vertices
  _TFNavMeshZone* zoneBehind;
  _TFNavMeshZone* zoneInFront;  // none for a hard edge
  _TFNavMeshEdgeFlags flags;
  _TFNavMeshState* state;  // the search state reached through this edge, null between searches
  CFEntityClass* entityClass;
  float height;

  /// The hard edge met at that end of a soft edge, walking round the vertex through at most four
  /// zones; null when none.
  _TFNavMeshEdge* GetConnectedHardEdge(int end);
  /// Turns the edge so that end 0 is the vertex it shares with the edge before it in its zoneBehind.
  void EnsureEdgeDirection();
};

struct _TFNavMeshLink {
  CFWorldNodeNavMesh* otherMesh;  // null when the other mesh was not found at fix-up
  _TFNavMeshZone* otherZone;      // null likewise
  _TFNavMeshEdge* edge;           // the edge of this mesh that leads there
  unsigned int otherMeshCrc;      // kept from the record for the fix-up
  int otherZoneIndex;
};

/// The zone at index zoneNum (the first for 0 or less).
_TFNavMeshZone* getZone(_TFNavMeshZone* array, int zoneNum);

class CFWorldNodeNavMesh : public CFWorldNode {
 public:
  CFWorldNodeNavMesh();
  ~CFWorldNodeNavMesh() override;

  void ParseNode(CFMode_World* world) override;
  /// The base's; in pass 0 the links are resolved and the world's route finder is created or joined.
  void PostLoadFixup(CFMode_World* worldPtr, int stage) override;
  void Update() override { CFWorldNode::Update(); }

  int IsLocalPointInZone(float x, float y, float z, const _TFNavMeshZone* zone) const;
  float DistanceFromLocalPointToZoneSquared(float x, float z, const _TFNavMeshZone* zone, float* closestPoint) const;
  _TFNavMeshZone* FindZoneFromLocalPosition(float x, float y, float z, _TFNavMeshZone* zoneGuess, int useMeshLinks);
  /// The world distance between a local (x, z) of this mesh and a local (x, z) of targetMesh, both at
  /// local height 0.
  float GetDistanceToOtherMesh(const float* startPoint, const float* targetPoint, CFWorldNodeNavMesh* targetMesh) const;

  /// One allocation holding the finder, maxStates states, the route plan and the mesh table.
  static _CFNavMeshRouteFinder* CreateRouteFinder(int maxStates, int noofMeshes);
  /// Runs the search for at most statesToProcess steps (100000 when negative): 1 found, 0 the steps ran
  /// out (call again), -1 no route.
  static int SearchRoute(_CFNavMeshRouteFinder* routeFinder, int statesToProcess);

  /// A zone of a triangle whose box has no width or depth: it holds no point.
  static bool IsDegenerate(const _TFNavMeshZone* zone);
  /// The zone at index i, or null when i is out of range.
  _TFNavMeshZone* ZoneAt(int i);

  _TFNavMeshFlags navMeshFlags;
  int noofVerts;
  float* verts;  // (x, z) pairs; also the start of the mesh's data block
  int noofSoftEdges;
  int noofHardEdges;
  int noofZones;
  _TFNavMeshZone* zones;
  int noofEdges;
  _TFNavMeshEdge* edges;
  _CFNavMeshRouteFinder* assignedRouteFinder;
  int noofMeshLinks;
  _TFNavMeshLink* meshLinks;
  float heuristicWeight;
  float boundaryWidth;
  float maxEdgeHeight;
  float midEdgeHeight;
  float meshDepth;
  float meshHeight;
  TBMatrix navMeshToWorld;
  TBMatrix worldToNavMesh;

 private:
  /// Reads the record's items after the common record; false (the load failed) on a malformed record.
  bool ParseMesh(CFMode_World* world);
  void LeaveRouteFinder();
};

CFWorldNode* NodeFactory_CFWorldNodeNavMesh();
