// The route finder all navigation meshes of a world share: an A* search over the meshes' edges, run
// in slices of a given number of steps, with a first planning pass over the links between meshes when
// the start and the target lie in different meshes. Routes come out as world positions, from the
// target back to the start.
#pragma once
#include <stddef.h>

#include "frRuntime/CFWorldNodeNavMesh.h"

struct _TFNavMeshPoint {
  float xzPos[2];  // local space of mesh
  _TFNavMeshZone* zone;
  _TFNavMeshEdge* edge;
  float distanceFromTarget;
  CFWorldNodeNavMesh* mesh;
  float yPos;
};

/// State flags (flag n at 0x80000000 >> n).
union _TFNavMeshStateFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 28;
    unsigned int newMesh : 1;   // 3: reached by crossing into another mesh
    unsigned int target2 : 1;   // 2: its estimate used the second target
    unsigned int finished : 1;  // 1: a goal state
    unsigned int closed : 1;    // 0: 0x80000000
  };
};

struct _TFNavMeshState {
  _TFNavMeshZone* zone;
  float costToGetHere;
  float totalCost;
  _TFNavMeshState* stateFrom;
  float position[2];  // on the entry edge, local space of its mesh
  _TFNavMeshEdge* edge;
  _TFNavMeshStateFlags flags;
};

union _TFNavMeshRouteFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 31;
    unsigned int targetOutsideMesh : 1;  // 0x80000000
  };
};

/// A route: maxPoints world positions (x, y, z) follow the header.
struct _TFNavMeshRoute {
  int noofPoints;
  int maxPoints;
  _TFNavMeshRouteFlags flags;
  float points[1][3];
  float* Point(int i) { return (float*)((char*)this + offsetof(_TFNavMeshRoute, points) + (size_t)i * 3 * sizeof(float)); }
};

/// The links to pass, from the last one back to the first; maxPoints pointers follow the header.
struct alignas(8) _TFNavMeshRoutePlan {
  int noofPoints;
  int maxPoints;
  int currentPoint;
  _TFNavMeshLink** Links() { return (_TFNavMeshLink**)(this + 1); }
};

union _TFRouteFinderFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 29;
    unsigned int dontRevisitEdges : 1;  // 2
    unsigned int favourHard : 1;        // 1
    unsigned int avoidHard : 1;         // 0: 0x80000000
  };
};

struct _CFNavMeshRouteFinder {
  /// A world position: the zone it lies in, in the given mesh, or across the finder's meshes.
  _TFNavMeshZone* FindZoneFromPosition(const float* position, CFWorldNodeNavMesh* mesh, _TFNavMeshZone* zoneGuess,
                                       const float* upVector);
  /// Sets up a search between two world positions (an optional second target); zones and meshes may be
  /// given or left null to be found.
  void Reset(const float* startIn, const float* targetIn, _TFNavMeshZone* startZoneIn, _TFNavMeshZone* targetZoneIn,
             const float* target2In, _TFNavMeshZone* targetZone2In, CFWorldNodeNavMesh* startNavMeshIn,
             CFWorldNodeNavMesh* targetNavMeshIn, CFWorldNodeNavMesh* target2NavMeshIn);
  void ResetStates();
  _TFNavMeshState* GetMostPromisingState();
  /// One planning step across meshes; 1 when a goal was reached.
  int PlanRouteOnce(_TFNavMeshPoint* target);
  /// One search step inside the meshes; 1 when a goal was reached.
  int SearchRouteOnce(_TFNavMeshPoint* currentTarget1, _TFNavMeshPoint* currentTarget2, _TFNavMeshLink* linkToUse);
  void GetPlan();
  /// A new empty route with room for maxPoints points (noofStates when 0 or less); the caller frees it
  /// with bkHeapFree.
  _TFNavMeshRoute* InitRoute(int maxPoints);
  /// Writes the route found, target first, in world positions.
  void GetRoute(_TFNavMeshRoute* route);

  // --- Steps shared by the search and the planning ---
  void CloseState(_TFNavMeshState* s);
  /// A new state, or null (the search fails) when the array is full.
  _TFNavMeshState* NewState();
  /// Gives state s (reached again) the new cost when it is lower; reopens it when it was closed.
  void UpdateState(_TFNavMeshState* s, float g, float total, _TFNavMeshState* from, const float* pos);
  /// Creates or updates the end state; false when no state is left.
  bool SetEndState(_TFNavMeshZone* zone, float g, _TFNavMeshState* from, const float* pos);
  /// The lowest total cost of the open states (none: a huge value).
  float BestOpenCost();

  float start_3D[4];
  float target_3D[4];
  float target2_3D[4];
  _TFNavMeshPoint start;
  _TFNavMeshPoint target;
  _TFNavMeshPoint target2;
  _TFNavMeshState* states;
  _TFNavMeshRoutePlan* routePlan;
  CFWorldNodeNavMesh** meshes;
  int noofMeshes;
  int noofDeletedMeshes;
  _TFNavMeshState* bestState;
  int usedStates;
  _TFNavMeshState* endState;
  int noofStates;
  int noofOpenStates;
  int firstOpenState;
  _TFRouteFinderFlags flags;
  float hardEdgePenalty;
  int hasTarget2;       // a second target position was given
  int stateOverflow;    // a step needed a state the array has no room for: the search fails
};

/// The world position (four floats) of a state.
void fNavMeshGetWorldPositionOfState(const _TFNavMeshState* state, float* position);
