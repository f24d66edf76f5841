// The route finder shared by the navigation meshes of a world: zone look-up by world position, the A*
// steps inside the meshes and across their links, and the route read back from the goal.
#include "frRuntime/CFNavMeshRouteFinder.h"

#include <math.h>
#include <string.h>

#include <initializer_list>

#include "bKernel/heap.h"
#include "bMaths/matrix.h"

#define NAVMESH_TAG "File", 0, 0x2001

namespace {

// Measures on a mesh's local ground plane: two-float points hold x and z, so height adds nothing.
// Both points must be in the same mesh's space; between meshes the callers use
// GetDistanceToOtherMesh. From (0, 0) to (3, 4) gives 5.
float PlaneDistance(const float* a, const float* b) {
  const float dx = a[0] - b[0], dz = a[1] - b[1];
  return sqrtf(dx * dx + dz * dz);
}

// The fourth component of 1 makes the matrix's translation apply. Callers in this file pass
// four-float buffers for the result, here and in ToWorld.
void ToLocal(CFWorldNodeNavMesh* mesh, const float* world, float* local) {
  const float p[4] = {world[0], world[1], world[2], 1.0f};
  bmVanillaMatMultiplyVector2(local, mesh->worldToNavMesh, p);
}

void ToWorld(CFWorldNodeNavMesh* mesh, float x, float y, float z, float* world) {
  const float p[4] = {x, y, z, 1.0f};
  bmVanillaMatMultiplyVector2(world, mesh->navMeshToWorld, p);
}

// Routes cross an edge at its middle, whatever its length, so step costs and route points both
// come from here. Ends (0, 0) and (4, 2) give (2, 1), in the space of the edge's own mesh.
void MiddleOf(const _TFNavMeshEdge* e, float* p) {
  p[0] = (e->ends[0][0] + e->ends[1][0]) * 0.5f;
  p[1] = (e->ends[0][1] + e->ends[1][1]) * 0.5f;
}

// The distance doubles as a marker: SearchRouteOnce takes 0 as the real target and closes the goal
// state there, while any other value leaves that state open for a following leg.
void ClearPoint(_TFNavMeshPoint& p, float distance) {
  memset(&p, 0, sizeof p);
  p.distanceFromTarget = distance;
}

}  // namespace

// Carves one heap block into the finder, its states, the plan with its link slots, and the mesh
// pointers, in that order; the inner pointers point into the block, so none of them is freed on
// its own. It returns null for negative counts, an oversized request or a failed allocation. The
// mesh slots are not filled here.
_CFNavMeshRouteFinder* CFWorldNodeNavMesh::CreateRouteFinder(int maxStates, int noofMeshes) {
  if (maxStates < 0 || noofMeshes < 0) return nullptr;
  // Two slots more than there are meshes: three meshes give five. GetPlan stores one entry per
  // planned state after the start, the goal included.
  const size_t planPoints = (size_t)noofMeshes + 2;
  const size_t bytes = sizeof(_CFNavMeshRouteFinder) + (size_t)maxStates * sizeof(_TFNavMeshState) +
                       sizeof(_TFNavMeshRoutePlan) + planPoints * sizeof(_TFNavMeshLink*) +
                       (size_t)noofMeshes * sizeof(CFWorldNodeNavMesh*);
  // The total is computed as size_t but handed to the heap as an unsigned int, so requests above 1
  // GiB are refused before the cast.
  if (bytes > 0x40000000u) return nullptr;
  char* block = (char*)bkHeapCalloc((unsigned int)bytes, 0, NAVMESH_TAG);
  if (!block) return nullptr;
  _CFNavMeshRouteFinder* f = (_CFNavMeshRouteFinder*)block;
  char* p = block + sizeof(_CFNavMeshRouteFinder);
  f->states = (_TFNavMeshState*)p;
  p += (size_t)maxStates * sizeof(_TFNavMeshState);
  f->routePlan = (_TFNavMeshRoutePlan*)p;
  p += sizeof(_TFNavMeshRoutePlan) + planPoints * sizeof(_TFNavMeshLink*);
  f->meshes = (CFWorldNodeNavMesh**)p;
  f->noofMeshes = noofMeshes;
  f->noofStates = maxStates;
  f->routePlan->maxPoints = (int)planPoints;
  f->hardEdgePenalty = 2.0f;
  for (float* v : {f->start_3D, f->target_3D, f->target2_3D}) {
    v[0] = v[1] = v[2] = 0.0f;
    v[3] = 1.0f;
  }
  ClearPoint(f->start, 1.0f);
  ClearPoint(f->target, 0.0f);
  ClearPoint(f->target2, 0.0f);
  return f;
}

// --- Zones by world position --------------------------------------------------------------------

_TFNavMeshZone* _CFNavMeshRouteFinder::FindZoneFromPosition(const float* position, CFWorldNodeNavMesh* mesh,
                                                            _TFNavMeshZone* zoneGuess, const float* upVector) {
  float local[4];
  if (mesh) {
    ToLocal(mesh, position, local);
    return mesh->FindZoneFromLocalPosition(local[0], local[1], local[2], zoneGuess, 0);
  }
  if (zoneGuess) {
    CFWorldNodeNavMesh* gm = zoneGuess->mesh;
    ToLocal(gm, position, local);
    if (gm->IsLocalPointInZone(local[0], local[1], local[2], zoneGuess)) return zoneGuess;
    _TFNavMeshEdge** list = zoneGuess->edges();
    for (int i = 0; i < zoneGuess->noofEdges; ++i) {
      _TFNavMeshEdge* e = list[i];
      if (e->flags.soft) {
        // An edge stores the zones on its two sides, so the neighbour is whichever one is not the
        // guess.
        _TFNavMeshZone* beyond = e->zoneBehind == zoneGuess ? e->zoneInFront : e->zoneBehind;
        if (beyond && gm->IsLocalPointInZone(local[0], local[1], local[2], beyond)) return beyond;
      }
      if (e->flags.connectedToOtherMesh)
        for (int k = 0; k < gm->noofMeshLinks; ++k) {
          _TFNavMeshLink& l = gm->meshLinks[k];
          if (l.edge != e || !l.otherZone) continue;
          // The link's far zone lives in another mesh, so the position has to be converted again
          // into that mesh's space before the test.
          float other[4];
          ToLocal(l.otherMesh, position, other);
          if (l.otherMesh->IsLocalPointInZone(other[0], other[1], other[2], l.otherZone)) return l.otherZone;
        }
    }
  }
  _TFNavMeshZone* best = nullptr;
  float bestDist = 0.0f;
  for (int i = 0; i < noofMeshes; ++i) {
    CFWorldNodeNavMesh* m = meshes[i];
    if (!m || m->navMeshFlags.dontLookForZones) continue;
    const float* up = m->navMeshToWorld[1];
    // Row 1 of the matrix is the mesh's up axis in world space. With no up vector its y component
    // alone is used, which equals a dot product with (0, 1, 0).
    const float facing = upVector ? up[0] * upVector[0] + up[1] * upVector[1] + up[2] * upVector[2] : up[1];
    // For unit vectors 0.86 is the cosine of about 31 degrees, so meshes tilted further than that
    // from the wanted up direction are passed over.
    if (facing < 0.86f) continue;
    ToLocal(m, position, local);
    _TFNavMeshZone* zone = m->FindZoneFromLocalPosition(local[0], local[1], local[2], nullptr, 0);
    if (!zone) continue;
    const float d = m->DistanceFromLocalPointToZoneSquared(local[0], local[2], zone, nullptr);
    // Zero means the point lies over the zone in plan, and nothing can be nearer, so the remaining
    // meshes are not searched. Otherwise the smallest squared distance wins, and a tie keeps the
    // earlier mesh.
    if (d == 0.0f) return zone;
    if (!best || d < bestDist) {
      best = zone;
      bestDist = d;
    }
  }
  return best;
}

// --- Setting up ---------------------------------------------------------------------------------

void _CFNavMeshRouteFinder::Reset(const float* startIn, const float* targetIn, _TFNavMeshZone* startZoneIn,
                                  _TFNavMeshZone* targetZoneIn, const float* target2In, _TFNavMeshZone* targetZone2In,
                                  CFWorldNodeNavMesh* startNavMeshIn, CFWorldNodeNavMesh* targetNavMeshIn,
                                  CFWorldNodeNavMesh* target2NavMeshIn) {
  // The edges of the shared meshes hold pointers into the state array of the last search. Left in
  // place, they would make new edges look already visited. It also means that two searches cannot
  // be interleaved over the same meshes.
  for (int i = 0; i < noofMeshes; ++i)
    if (CFWorldNodeNavMesh* m = meshes[i])
      for (int k = 0; k < m->noofEdges; ++k) m->edges[k].state = nullptr;
  routePlan->noofPoints = 0;
  routePlan->currentPoint = 0;
  start.edge = target.edge = target2.edge = nullptr;
  stateOverflow = 0;
  hasTarget2 = target2In != nullptr;

  struct Setup {
    _TFNavMeshPoint& point;
    float* world;
    const float* in;
    _TFNavMeshZone* zone;
    CFWorldNodeNavMesh* mesh;
  } setups[3] = {{start, start_3D, startIn, startZoneIn, startNavMeshIn},
                 {target, target_3D, targetIn, targetZoneIn, targetNavMeshIn},
                 {target2, target2_3D, target2In, targetZone2In, target2NavMeshIn}};
  for (Setup& s : setups) {
    _TFNavMeshPoint& p = s.point;
    // An absent input loses its zone and mesh but keeps its old coordinates. SearchRoute tests the
    // start and target zones before it takes any step.
    if (!s.in) {
      p.zone = nullptr;
      p.mesh = nullptr;
      continue;
    }
    // A zone from the caller is taken as it is, without checking that the position lies in it; the
    // look-up runs only when none is given.
    p.zone = s.zone ? s.zone : FindZoneFromPosition(s.in, s.mesh, nullptr, nullptr);
    p.mesh = s.mesh ? s.mesh : p.zone ? p.zone->mesh : nullptr;
    s.world[0] = s.in[0];
    s.world[1] = s.in[1];
    s.world[2] = s.in[2];
    s.world[3] = 1.0f;
    if (p.mesh) {
      float local[4];
      ToLocal(p.mesh, s.world, local);
      // The search works in two dimensions, so local x and z go into the pair and local y is kept
      // apart.
      p.xzPos[0] = local[0];
      p.xzPos[1] = local[2];
      p.yPos = local[1];
    }
  }
  // This has to come last, because the first state copies the start's zone and position and
  // estimates its cost from the target set above.
  ResetStates();
}

// Leaves the start as the sole open state, in slot 0 with no predecessor; that null is where the
// walks back from the goal end. Edge pointers are not touched here, so Reset and GetPlan clear
// them first.
void _CFNavMeshRouteFinder::ResetStates() {
  usedStates = 0;
  noofOpenStates = 0;
  firstOpenState = 0;
  bestState = nullptr;
  endState = nullptr;
  if (noofStates < 1) {
    stateOverflow = 1;
    return;
  }
  _TFNavMeshState& s = states[0];
  s.zone = start.zone;
  s.costToGetHere = 0.0f;
  const float weight = noofMeshes > 0 && meshes[0] ? meshes[0]->heuristicWeight : 1.0f;
  s.totalCost = weight * PlaneDistance(start.xzPos, target.xzPos);
  s.stateFrom = nullptr;
  s.edge = nullptr;
  s.flags.allFlags = 0;
  s.position[0] = start.xzPos[0];
  s.position[1] = start.xzPos[1];
  usedStates = 1;
  noofOpenStates = 1;
  bestState = &s;
}

// --- The open states ----------------------------------------------------------------------------

_TFNavMeshState* _CFNavMeshRouteFinder::GetMostPromisingState() {
  if (bestState) return bestState;
  _TFNavMeshState* best = nullptr;
  for (int i = firstOpenState; i < usedStates; ++i) {
    _TFNavMeshState* s = &states[i];
    if (s->flags.closed) continue;
    if (!best || s->totalCost < best->totalCost) best = s;
  }
  bestState = best;
  return best;
}

void _CFNavMeshRouteFinder::CloseState(_TFNavMeshState* s) {
  if (s->flags.closed) return;
  // firstOpenState is only a lower bound: no open state lies below it, but the state it names may
  // itself be closed. It moves by one slot at a time, and the scan skips closed states.
  if (s == &states[firstOpenState]) ++firstOpenState;
  --noofOpenStates;
  s->flags.closed = 1;
  if (s == bestState) bestState = nullptr;
}

// States are handed out in order and are not returned one by one. Running out sets stateOverflow,
// which makes SearchRoute fail until Reset clears it. A new state counts as open at once, since
// its cleared flags include closed.
_TFNavMeshState* _CFNavMeshRouteFinder::NewState() {
  if (usedStates >= noofStates) {
    stateOverflow = 1;
    return nullptr;
  }
  _TFNavMeshState* s = &states[usedStates++];
  memset(s, 0, sizeof *s);
  ++noofOpenStates;
  return s;
}

// Takes a cheaper way to a state already reached. A closed state is opened again, so that the
// saving spreads to the states behind it, and firstOpenState is pulled back or the scan would miss
// it.
void _CFNavMeshRouteFinder::UpdateState(_TFNavMeshState* s, float g, float total, _TFNavMeshState* from, const float* pos) {
  if (flags.dontRevisitEdges || g >= s->costToGetHere) return;
  s->costToGetHere = g;
  s->totalCost = total;
  s->stateFrom = from;
  s->position[0] = pos[0];
  s->position[1] = pos[1];
  if (s->flags.closed) {
    s->flags.closed = 0;
    const int index = (int)(s - states);
    if (index < firstOpenState) firstOpenState = index;
    ++noofOpenStates;
  }
}

// A single goal state per leg is reused whenever a cheaper way in is found; callers compare costs
// first, since this overwrites without a test. Nothing remains to be estimated at the goal, so its
// total equals its cost so far. False means that the states ran out.
bool _CFNavMeshRouteFinder::SetEndState(_TFNavMeshZone* zone, float g, _TFNavMeshState* from, const float* pos) {
  if (!endState) {
    endState = NewState();
    if (!endState) return false;
    endState->zone = zone;
    endState->edge = nullptr;
    endState->flags.finished = 1;
  } else if (endState->flags.closed) {
    endState->flags.closed = 0;
    const int index = (int)(endState - states);
    if (index < firstOpenState) firstOpenState = index;
    ++noofOpenStates;
  }
  endState->costToGetHere = g;
  endState->totalCost = g;
  endState->stateFrom = from;
  endState->position[0] = pos[0];
  endState->position[1] = pos[1];
  return true;
}

float _CFNavMeshRouteFinder::BestOpenCost() {
  _TFNavMeshState* best = GetMostPromisingState();
  // The fallback is close to the largest float, so with nothing open any real cost compares as
  // lower.
  return best ? best->totalCost : 3.0e38f;
}

// --- The steps ----------------------------------------------------------------------------------

int _CFNavMeshRouteFinder::SearchRouteOnce(_TFNavMeshPoint* currentTarget1, _TFNavMeshPoint* currentTarget2,
                                           _TFNavMeshLink* linkToUse) {
  _TFNavMeshState* s = GetMostPromisingState();
  if (!s) return 0;
  _TFNavMeshZone* z = s->zone;
  CFWorldNodeNavMesh* M = z->mesh;
  // A state that came over a link stands in the new mesh's zone, but its position is still in the
  // space of the mesh it left. Distances from it must therefore start in that older mesh.
  CFWorldNodeNavMesh* fromMesh = s->flags.newMesh && s->stateFrom ? s->stateFrom->zone->mesh : M;

  // Distance inside the zone is scaled by this factor. With a multiplier of 1.5 and a hard-edge
  // penalty of 2, avoidHard makes 4 units in a zone with hard edges cost 4 * 3 = 12. If both flags
  // are set, avoidHard wins.
  float c = z->costMultiplier;
  if (flags.avoidHard) {
    if (z->flags.hasHardEdges) c *= hardEdgePenalty;
  } else if (flags.favourHard && !z->flags.hasHardEdges) {
    c *= hardEdgePenalty;
  }

  _TFNavMeshPoint* goal = nullptr;
  if (z == currentTarget1->zone)
    goal = currentTarget1;
  else if (currentTarget2 && z == currentTarget2->zone)
    goal = currentTarget2;
  if (goal) {
    const float d = goal->mesh == fromMesh ? PlaneDistance(goal->xzPos, s->position)
                                           : fromMesh->GetDistanceToOtherMesh(s->position, goal->xzPos, goal->mesh);
    const float g = s->costToGetHere + c * d;
    if (endState && endState->costToGetHere <= g) {
      CloseState(s);
      return 0;
    }
    if (!SetEndState(z, g, s, goal->xzPos)) return 0;
    // The state being expanded is still open here and has the least total, so a goal that costs no
    // more than the best open state cannot be beaten by the estimates of the others.
    if (g <= BestOpenCost()) {
      bestState = endState;
      // For an intermediate leg the goal stays open and cached as best, so SearchRoute can make it
      // the start of the next leg.
      if (goal->distanceFromTarget != 0.0f) return 1;
      CloseState(endState);
      CloseState(s);
      return 1;
    }
    CloseState(s);
    return 0;
  }

  _TFNavMeshEdge** list = z->edges();
  for (int i = 0; i < z->noofEdges; ++i) {
    _TFNavMeshEdge* e = list[i];
    // An edge shared with another mesh is crossed only if it is the link of the current leg; other
    // links stay shut unless their edge is also soft, in which case the neighbour inside this mesh
    // is used.
    const bool viaLink = linkToUse && e == linkToUse->edge && e->flags.connectedToOtherMesh;
    if (!e->flags.soft && !viaLink) continue;
    if (e->flags.impassable || e == s->edge) continue;
    _TFNavMeshZone* beyond = viaLink ? linkToUse->otherZone : (e->zoneBehind == z ? e->zoneInFront : e->zoneBehind);
    if (!beyond || beyond->flags.impassable) continue;
    // Stops the path from turning straight back over the edge or into the zone it has just come
    // from.
    if (s->stateFrom && (e == s->stateFrom->edge || beyond == s->stateFrom->zone)) continue;

    float p[2];
    MiddleOf(e, p);
    const float travelled = fromMesh == M ? PlaneDistance(p, s->position) : M->GetDistanceToOtherMesh(p, s->position, fromMesh);
    const float g = s->costToGetHere + c * travelled;
    bool second = false;
    float h;
    if (currentTarget2) {
      // Plain distances are enough here, because SearchRoute passes a second target only when the
      // start and both targets share a mesh. The nearer one gives the estimate, which keeps it
      // from exceeding the distance to either.
      const float h1 = PlaneDistance(p, currentTarget1->xzPos), h2 = PlaneDistance(p, currentTarget2->xzPos);
      second = h2 < h1;
      h = second ? h2 : h1;
    } else {
      h = M == currentTarget1->mesh ? PlaneDistance(p, currentTarget1->xzPos)
                                    : M->GetDistanceToOtherMesh(p, currentTarget1->xzPos, currentTarget1->mesh);
    }
    // The weight trades route quality for speed: with g = 6 and h = 4, a weight of 1 gives 10 and
    // 1.5 gives 12. Above 1, states near the target are favoured and the route found may not be
    // the shortest.
    const float total = M->heuristicWeight * h + g;
    _TFNavMeshState* t = e->state;
    if (!t) {
      t = NewState();
      if (!t) return 0;
      t->zone = beyond;
      t->costToGetHere = g;
      t->totalCost = total;
      t->stateFrom = s;
      t->position[0] = p[0];
      t->position[1] = p[1];
      t->edge = e;
      t->flags.newMesh = viaLink;
      t->flags.target2 = second;
      e->state = t;
      // The expanded state had the least total of the open ones, so a state that costs no more can
      // be taken next without a scan.
      if (total <= s->totalCost) bestState = t;
    } else if (!flags.dontRevisitEdges && g < t->costToGetHere) {
      UpdateState(t, g, total, s, p);
      t->flags.target2 = second;
      if (total <= s->totalCost) bestState = t;
    }
  }
  CloseState(s);
  return 0;
}

// The coarse counterpart of SearchRouteOnce: a state stands for a whole mesh entered over a link,
// and links take the place of edges. Reaching the target's mesh in any zone counts as arrival.
// Zone cost multipliers and hard edges play no part, so the plan fixes which links to cross but
// not the path between them.
int _CFNavMeshRouteFinder::PlanRouteOnce(_TFNavMeshPoint* targetPoint) {
  _TFNavMeshState* s = GetMostPromisingState();
  if (!s) return 0;
  _TFNavMeshZone* z = s->zone;
  CFWorldNodeNavMesh* M = z->mesh;
  // In the plan every state after the start was entered over a link, so its position is always in
  // the space of its predecessor's mesh.
  CFWorldNodeNavMesh* fromMesh = s->stateFrom ? s->stateFrom->zone->mesh : M;
  if (M == targetPoint->mesh) {
    const float d = fromMesh == M ? PlaneDistance(targetPoint->xzPos, s->position)
                                  : fromMesh->GetDistanceToOtherMesh(s->position, targetPoint->xzPos, M);
    const float g = s->costToGetHere + d;
    if (endState && endState->costToGetHere <= g) {
      CloseState(s);
      return 0;
    }
    if (!SetEndState(z, g, s, targetPoint->xzPos)) return 0;
    if (g <= BestOpenCost()) {
      CloseState(endState);
      CloseState(s);
      return 1;
    }
    CloseState(s);
    return 0;
  }
  for (int i = 0; i < M->noofMeshLinks; ++i) {
    _TFNavMeshLink* l = &M->meshLinks[i];
    if (!l->otherMesh || !l->otherZone || !l->edge->zoneBehind) continue;
    if (l->edge->flags.impassable || l->edge->zoneBehind->flags.impassable || l->otherZone->flags.impassable) continue;
    if (s->stateFrom && s->stateFrom->zone->mesh == l->otherZone->mesh) continue;
    float p[2];
    MiddleOf(l->edge, p);
    const float g = s->costToGetHere +
                    (fromMesh == M ? PlaneDistance(p, s->position) : M->GetDistanceToOtherMesh(p, s->position, fromMesh));
    const float h = M == targetPoint->mesh ? PlaneDistance(p, targetPoint->xzPos)
                                           : M->GetDistanceToOtherMesh(p, targetPoint->xzPos, targetPoint->mesh);
    const float total = M->heuristicWeight * h + g;
    _TFNavMeshState* t = l->edge->state;
    if (!t) {
      t = NewState();
      if (!t) return 0;
      t->zone = l->otherZone;
      t->costToGetHere = g;
      t->totalCost = total;
      t->stateFrom = s;
      t->position[0] = p[0];
      t->position[1] = p[1];
      t->edge = l->edge;
      l->edge->state = t;
      if (total <= s->totalCost) bestState = t;
    } else if (!flags.dontRevisitEdges && g < t->costToGetHere) {
      UpdateState(t, g, total, s, p);
      if (total <= s->totalCost) bestState = t;
    }
  }
  CloseState(s);
  return 0;
}

// Writes the links from the goal back to the start, so the plan is used from its last entry down.
// For meshes A, B, C the entries are null for the goal, then B to C, then A to B, and currentPoint
// starts at 2. Entry 0 stands for the final leg to the target itself.
void _CFNavMeshRouteFinder::GetPlan() {
  _TFNavMeshRoutePlan* plan = routePlan;
  plan->noofPoints = 0;
  // A chain cannot be longer than the number of states used, so this bounds the walk.
  int guard = usedStates;
  for (_TFNavMeshState* s = endState; s && s->stateFrom && plan->noofPoints < plan->maxPoints && guard-- > 0;
       s = s->stateFrom) {
    _TFNavMeshLink* link = nullptr;
    if (s->edge && s->edge->zoneBehind) {
      CFWorldNodeNavMesh* m = s->edge->zoneBehind->mesh;
      // The link of that edge into the zone the state stands in (an edge may carry several links,
      // some of which found no mesh).
      for (int i = 0; i < m->noofMeshLinks && !link; ++i)
        if (m->meshLinks[i].edge == s->edge && m->meshLinks[i].otherZone == s->zone) link = &m->meshLinks[i];
    }
    plan->Links()[plan->noofPoints++] = link;
  }
  plan->currentPoint = plan->noofPoints - 1;
  // The detailed search reuses the same state array, so the planner's pointers must go before it
  // starts. Clearing the linked edges is enough, as the planner stores states on no others.
  for (int i = 0; i < noofMeshes; ++i)
    if (CFWorldNodeNavMesh* m = meshes[i])
      for (int k = 0; k < m->noofMeshLinks; ++k) m->meshLinks[k].edge->state = nullptr;
  ResetStates();
}

// Returns 1 when a route is found, 0 when the step budget is spent and the call should be
// repeated, and -1 on failure. Call Reset first and GetRoute after a 1. If start and target lie in
// different meshes, a plan over the links comes first and is then followed leg by leg. Progress
// lives in the finder, not in this mesh.
int CFWorldNodeNavMesh::SearchRoute(_CFNavMeshRouteFinder* f, int statesToProcess) {
  if (!f || !f->target.zone || !f->start.zone) return -1;
  if (f->stateOverflow) return -1;
  // A negative count means up to 100000 steps; planning and searching draw on the same budget.
  int budget = statesToProcess < 0 ? 100000 : statesToProcess;
  _TFNavMeshPoint* t2 = f->hasTarget2 && f->target2.zone && f->target2.zone->mesh == f->start.mesh ? &f->target2 : nullptr;
  const bool sameMesh = f->start.mesh == f->target.mesh;
  _TFNavMeshRoutePlan* plan = f->routePlan;

  // A plan that already has points is kept, so a call that resumes the search goes straight on
  // with the current leg.
  if (!sameMesh && plan->noofPoints == 0) {
    for (;;) {
      if (budget <= 0) return 0;
      if (f->noofOpenStates == 0) return -1;
      const int r = f->PlanRouteOnce(&f->target);
      --budget;
      if (f->stateOverflow) return -1;
      _TFNavMeshState* best = f->GetMostPromisingState();
      // The goal may win in this step, or may have been left open by an earlier one and only now
      // be the cheapest state. Either way the plan is complete.
      if (r == 1 || (best && best->flags.finished)) {
        if (best && best->flags.finished) f->CloseState(best);
        f->GetPlan();
        if (f->stateOverflow) return -1;
        break;
      }
    }
  }

  while (budget > 0) {
    if (f->noofOpenStates == 0) return -1;
    int r;
    if (sameMesh) {
      r = f->SearchRouteOnce(&f->target, t2, nullptr);
    } else {
      // Entries above 0 are links still to cross; at 0 the leg aims at the real target.
      _TFNavMeshLink* link = plan->currentPoint > 0 ? plan->Links()[plan->currentPoint] : nullptr;
      // Planning tested the same fields, but the search can stretch over several calls, so they
      // are tested again before use.
      if (link && (!link->otherMesh || !link->otherZone || !link->edge->zoneBehind)) return -1;
      if (link) {
        // The middle of the link's edge, as a point of the zone across the link.
        _TFNavMeshEdge* e = link->edge;
        float mid[2], world[4], local[4];
        MiddleOf(e, mid);
        // The two meshes have separate local spaces, so the midpoint goes through world space,
        // with the height of the zone behind the edge.
        ToWorld(e->zoneBehind->mesh, mid[0], e->zoneBehind->yPos, mid[1], world);
        ToLocal(link->otherMesh, world, local);
        _TFNavMeshPoint leg;
        memset(&leg, 0, sizeof leg);
        leg.xzPos[0] = local[0];
        leg.xzPos[1] = local[2];
        leg.yPos = local[1];
        leg.zone = link->otherZone;
        leg.mesh = link->otherMesh;
        leg.edge = e;
        leg.distanceFromTarget = 1.0f;  // not the target: the goal state stays open for the next leg
        r = f->SearchRouteOnce(&leg, nullptr, link);
      } else {
        r = f->SearchRouteOnce(&f->target, nullptr, nullptr);
      }
    }
    --budget;
    if (f->stateOverflow) return -1;
    _TFNavMeshState* best = f->GetMostPromisingState();
    if (best && best->flags.finished) {
      // With one mesh this goal is the target. Otherwise the leg just ended is counted off: from 2
      // to 1 leaves a further link to cross, and from 1 to 0 leaves the final leg.
      if (sameMesh || --plan->currentPoint < 0) {
        f->CloseState(best);
        return 1;
      }
      // The next leg starts from the goal of this one.
      best->flags.finished = 0;
      if (best->flags.closed) {
        best->flags.closed = 0;
        ++f->noofOpenStates;
      }
      // The search commits to the link it has reached: the other open states are closed, so the
      // next leg cannot fall back to the mesh behind. Their stateFrom chain stays intact, and
      // GetRoute later reads all legs as one.
      for (int i = f->firstOpenState; i < f->usedStates; ++i)
        if (&f->states[i] != best) f->CloseState(&f->states[i]);
      f->firstOpenState = (int)(best - f->states);
      f->noofOpenStates = 1;
      f->bestState = best;
      // The next leg then gets a goal state of its own; reusing this one would overwrite a point
      // in the middle of the chain.
      f->endState = nullptr;
      continue;
    }
    // The step has already closed the goal state in this case, so the best-state test above does
    // not see it.
    if (r == 1) return 1;
    if (f->noofOpenStates == 0) return -1;
  }
  return 0;
}

// --- Routes -------------------------------------------------------------------------------------

_TFNavMeshRoute* _CFNavMeshRouteFinder::InitRoute(int maxPoints) {
  if (maxPoints <= 0) maxPoints = noofStates > 0 ? noofStates : 1;
  const size_t bytes = offsetof(_TFNavMeshRoute, points) + (size_t)maxPoints * 3 * sizeof(float);
  if (bytes > 0x40000000u) return nullptr;
  _TFNavMeshRoute* r = (_TFNavMeshRoute*)bkHeapCalloc((unsigned int)bytes, 0, NAVMESH_TAG);
  if (!r) return nullptr;
  r->maxPoints = maxPoints;
  return r;
}

void fNavMeshGetWorldPositionOfState(const _TFNavMeshState* state, float* position) {
  // A state's position lies on the edge through which its zone was entered, in the space of the
  // zone before it. After a mesh link the state's own zone would give the wrong matrix, so the
  // predecessor supplies matrix and height; the start has none and uses its own.
  const _TFNavMeshZone* zone = state->stateFrom ? state->stateFrom->zone : state->zone;
  ToWorld(zone->mesh, state->position[0], zone->yPos, state->position[1], position);
}

// Points run from the target back to the start, so point 0 is the target end. If the route has too
// little room, the points nearest the start are lost: five states in a route of three points keep
// the three nearest the target. With no goal state the route is left empty.
void _CFNavMeshRouteFinder::GetRoute(_TFNavMeshRoute* route) {
  route->flags.allFlags = 0;
  route->noofPoints = 0;
  _TFNavMeshState* s = endState;
  if (!s || route->maxPoints <= 0) return;
  int n = 0;
  auto put = [&](const float* w) {
    float* p = route->Point(n++);
    p[0] = w[0];
    p[1] = w[1];
    p[2] = w[2];
  };
  _TFNavMeshZone* zone = s->zone;
  float closest[2] = {s->position[0], s->position[1]};
  // A target beyond its zone's outline gives two points, the target itself and then the closest
  // point of the zone, so the last stretch off the mesh can be told apart by the flag.
  if (zone->mesh->DistanceFromLocalPointToZoneSquared(s->position[0], s->position[1], zone, closest) != 0.0f) {
    float w[4];
    ToWorld(zone->mesh, s->position[0], zone->yPos, s->position[1], w);
    put(w);
    route->flags.targetOutsideMesh = 1;
    // The put helper does no bounds check, so the second point must be ruled out here.
    if (route->maxPoints == 1) {
      route->noofPoints = n;
      return;
    }
    ToWorld(zone->mesh, closest[0], zone->yPos, closest[1], w);
    put(w);
    // The goal state has been written out as those two points, so the walk goes on from its
    // predecessor.
    s = s->stateFrom;
  }
  int guard = usedStates;
  for (; s && n < route->maxPoints && guard-- > 0; s = s->stateFrom) {
    float w[4];
    fNavMeshGetWorldPositionOfState(s, w);
    put(w);
  }
  route->noofPoints = n;
}
