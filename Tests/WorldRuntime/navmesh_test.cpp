// Navigation meshes and route finding: the record and its malformed forms, the zone queries, the edge
// ends, the links and the shared route finder, and routes inside one mesh and across a link.
#include <array>
#include <cmath>
#include <functional>

#include "bKernel/crc.h"
#include "frRuntime/CFNavMeshRouteFinder.h"
#include "load_support.h"

using namespace worldtest;
using qftools::NavMeshGrid;
using qftools::NavMeshRecordDesc;
using qftools::NavZoneDesc;
using qftools::WsNode;
using qftools::WsSector;
using qftools::WsWorld;

namespace {

// Describes one navmesh node: the mesh itself is written into the kind data, and only the x of its
// placement is set, which is enough to lay meshes side by side.
WsNode MeshNode(const std::string& name, const NavMeshRecordDesc& mesh, float x = 0.0f) {
  WsNode n;
  n.keyword = "navmesh";
  n.name = name;
  n.record.placement.position[0] = x;
  qftools::WriteNavMeshRecord(n.kindData, mesh);
  return n;
}

WsWorld MeshWorld(const std::vector<WsNode>& nodes) {
  WsWorld w;
  WsSector s;
  // The link test also uses this sector name, as a link target that exists but is not a mesh.
  s.name = "World";
  s.nodes = nodes;
  w.sectors = {s};
  return w;
}

/// A rectangle (0, 0)-(10, 10) and a right triangle with the same box whose corner flags are clear.
NavMeshRecordDesc RectangleAndTriangle() {
  NavMeshRecordDesc d;
  d.meshHeight = 2;
  d.meshDepth = 1;
  // Pairs of x and z: vertex 0 is (0, 0), 1 is (0, 10), 2 is (10, 10) and 3 is (10, 0).
  d.verts = {0, 0, 0, 10, 10, 10, 10, 0};
  NavZoneDesc r;
  r.corners = {0, 1, 2, 3};
  // One empty group for each side: the zones refer to no edges, so neither is joined to a
  // neighbour.
  r.sideGroups = {{}, {}, {}, {}};
  NavZoneDesc t;
  // Vertices (0, 0), (10, 10) and (10, 0): the right angle is at (10, 0) and the hypotenuse runs
  // along x = z.
  t.corners = {0, 2, 3};
  t.sideGroups = {{}, {}, {}};
  d.rectangles = {r};
  d.triangles = {t};
  return d;
}

/// Two 2 x 1 grids of 10-unit squares, the second placed 20 units along x, linked at their touching
/// outline edges.
WsWorld LinkedMeshes() {
  // Mesh A covers x from 0 to 20 and B, placed at 20, covers 20 to 40, so they touch at x = 20.
  // Each link gives an edge of its own mesh, a zone index in the other mesh and the crc of the
  // other mesh's name. A enters zone 0 of B, and B leads back to zone 1 of A.
  NavMeshRecordDesc a = NavMeshGrid(2, 1, 10), b = NavMeshGrid(2, 1, 10);
  // The first link of the crossing edge names no mesh: the route passes it over.
  a.links = {{qftools::NavGridEdge(2, 1, 1, 0, 2), 0, bkStringLwrCRC("Nobody", 0)},
             {qftools::NavGridEdge(2, 1, 1, 0, 2), 0, bkStringLwrCRC("MeshB", 0)}};
  b.links = {{qftools::NavGridEdge(2, 1, 0, 0, 0), 1, bkStringLwrCRC("MeshA", 0)}};
  return MeshWorld({MeshNode("MeshA", a), MeshNode("MeshB", b, 20.0f)});
}

class NavMeshTest : public LoadTest {
 protected:
  // Builds a new world in text or binary form, loads it and returns the named mesh. A failed load
  // is only recorded as an expectation, so callers still have to check the result for null.
  CFWorldNodeNavMesh* LoadMesh(const WsWorld& w, const char* name, bool binary = false) {
    NewWorld(w, binary);
    Load();
    EXPECT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
    return Mesh(name);
  }
  CFWorldNodeNavMesh* Mesh(const char* name) {
    CFWorldNode* n = world->FindNode(name, nullptr, 0);
    // Gives null both for a name that is not found and for a node of another kind.
    return dynamic_cast<CFWorldNodeNavMesh*>(n);
  }
  /// A search from start to target (world positions) with an unlimited budget; the result.
  int Search(CFWorldNodeNavMesh* m, const float* start, const float* target, int budget = -1) {
    // Reset discards the finder's previous search, so a test that wants to continue a search calls
    // SearchRoute directly. The result is 1 when a route is found, 0 when the budget ran out and
    // -1 when the search fails.
    m->assignedRouteFinder->Reset(start, target, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return CFWorldNodeNavMesh::SearchRoute(m->assignedRouteFinder, budget);
  }
  // Reads the finished search back as points, ordered from the target to the start. With maxPoints
  // at 0 the tests get the whole route, while 1 keeps just the point at the target end.
  std::vector<std::array<float, 3>> Route(CFWorldNodeNavMesh* m, int maxPoints = 0, unsigned int* flags = nullptr) {
    _TFNavMeshRoute* r = m->assignedRouteFinder->InitRoute(maxPoints);
    m->assignedRouteFinder->GetRoute(r);
    std::vector<std::array<float, 3>> out;
    for (int i = 0; i < r->noofPoints; ++i) out.push_back({r->Point(i)[0], r->Point(i)[1], r->Point(i)[2]});
    if (flags) *flags = r->flags.allFlags;
    // The route is a heap block that this helper has to free, so the points and flags are copied
    // out first.
    bkHeapFree(r);
    return out;
  }
};

using P3 = std::array<float, 3>;

}  // namespace

TEST_F(NavMeshTest, ZoneQueriesOnARectangleAndATriangle) {
  for (bool binary : {false, true}) {
    CFWorldNodeNavMesh* m = LoadMesh(MeshWorld({MeshNode("Mesh", RectangleAndTriangle())}), "mesh", binary);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->noofZones, 2);
    _TFNavMeshZone* rect = m->ZoneAt(0);
    _TFNavMeshZone* tri = m->ZoneAt(1);
    // A negative index gives the first zone rather than reading before the array.
    EXPECT_EQ(getZone(m->zones, -3), rect);
    // With a height of 2 and a depth of 1 the zone reaches from y = -1 to y = 2, so 1.5 is inside
    // while 2.5 and -1.5 are not.
    EXPECT_TRUE(m->IsLocalPointInZone(5, 1.5f, 5, rect));
    EXPECT_FALSE(m->IsLocalPointInZone(5, 2.5f, 5, rect));
    EXPECT_FALSE(m->IsLocalPointInZone(5, -1.5f, 5, rect));
    EXPECT_TRUE(m->IsLocalPointInZone(10, 0, 10, rect)) << "the bounds are inclusive";
    EXPECT_FALSE(tri->flags.topCorner || tri->flags.leftCorner);
    // With both corner flags clear, the filled half is where z is at most x: (8, 2) is inside and
    // (2, 8) is in the empty half of the box.
    EXPECT_TRUE(m->IsLocalPointInZone(8, 0, 2, tri));
    EXPECT_FALSE(m->IsLocalPointInZone(2, 0, 8, tri));

    float closest[2] = {-1, -1};
    // From (13, 0) the rectangle's nearest point is (10, 0), 3 units away, hence 9. The array
    // starts at -1 so that the values written to it can be told apart; null is accepted when the
    // point is not wanted.
    EXPECT_FLOAT_EQ(m->DistanceFromLocalPointToZoneSquared(13, 0, rect, closest), 9.0f);
    EXPECT_FLOAT_EQ(closest[0], 10.0f);
    EXPECT_FLOAT_EQ(closest[1], 0.0f);
    EXPECT_EQ(m->DistanceFromLocalPointToZoneSquared(5, 5, rect, nullptr), 0.0f);
    // Inside the box but beyond the hypotenuse: the nearest point is on it.
    EXPECT_FLOAT_EQ(m->DistanceFromLocalPointToZoneSquared(2, 8, tri, closest), 18.0f);
    // The perpendicular from (2, 8) meets x = z at (5, 5), and 3 * 3 + 3 * 3 = 18.
    EXPECT_FLOAT_EQ(closest[0], 5.0f);
    EXPECT_FLOAT_EQ(closest[1], 5.0f);
    EXPECT_EQ(m->DistanceFromLocalPointToZoneSquared(8, 2, tri, nullptr), 0.0f);

    // (5, 5) lies on the hypotenuse, so both zones hold it and the scan order decides. (13, 0) is
    // equally far from both, as they share the corner (10, 0), and again the earlier zone wins. At
    // y = 5 the point is above the height of 2, and being nearest in x and z does not help.
    EXPECT_EQ(m->FindZoneFromLocalPosition(5, 0, 5, nullptr, 0), rect) << "the first zone that holds it";
    EXPECT_EQ(m->FindZoneFromLocalPosition(13, 0, 0, nullptr, 0), rect) << "else the nearest";
    EXPECT_EQ(m->FindZoneFromLocalPosition(5, 5, 5, nullptr, 0), nullptr) << "above every zone";
  }
}

TEST_F(NavMeshTest, ADegenerateTriangleIsLoggedAndHoldsNoPoint) {
  NavMeshRecordDesc d = RectangleAndTriangle();
  d.verts.insert(d.verts.end(), {30, 0, 30, 10});  // 4 and 5: no width
  // Two of the three corners are the same vertex and all have x = 30, so the triangle has no area.
  d.triangles[0].corners = {4, 5, 4};
  CFWorldNodeNavMesh* m = LoadMesh(MeshWorld({MeshNode("Mesh", d)}), "mesh");
  ASSERT_NE(m, nullptr);
  _TFNavMeshZone* tri = m->ZoneAt(1);
  EXPECT_TRUE(CFWorldNodeNavMesh::IsDegenerate(tri));
  EXPECT_FALSE(m->IsLocalPointInZone(30, 0, 5, tri));
  // The box is the line x = 30 with z from 0 to 10, so (32, 5) is 2 units away and the square is
  // 4.
  EXPECT_FLOAT_EQ(m->DistanceFromLocalPointToZoneSquared(32, 5, tri, nullptr), 4.0f) << "the box distance";
  // The point lies on the collapsed triangle, yet the rectangle 20 units away is returned: the
  // search for the nearest zone passes a degenerate one over as well.
  EXPECT_EQ(m->FindZoneFromLocalPosition(30, 0, 5, nullptr, 0), m->ZoneAt(0));
}

TEST_F(NavMeshTest, EdgeEndsMeetHardEdgesAroundTheirVertices) {
  CFWorldNodeNavMesh* m = LoadMesh(MeshWorld({MeshNode("Mesh", NavMeshGrid(3, 3, 10))}), "mesh");
  ASSERT_NE(m, nullptr);
  for (int i = 0; i < m->noofEdges; ++i) {
    const _TFNavMeshEdge& e = m->edges[i];
    if (!e.flags.soft) {
      EXPECT_TRUE(e.flags.hardEnd0 && e.flags.hardEnd1) << "hard edge " << i;
    }
  }
  // The edge between the two middle vertices of the left column: soft all around both ends.
  const _TFNavMeshEdge& inner = m->edges[qftools::NavGridEdge(3, 3, 1, 1, 0)];
  // A 3 x 3 grid has 4 x 4 vertices, of which four are off the outline. This edge joins two of
  // those, so no hard edge meets either end.
  EXPECT_TRUE(inner.flags.soft);
  EXPECT_FALSE(inner.flags.hardEnd0 || inner.flags.hardEnd1);
  // A soft edge from the outline inwards: hard at the outline end only.
  const _TFNavMeshEdge& outer = m->edges[qftools::NavGridEdge(3, 3, 1, 0, 0)];
  // The sum is 1 when exactly one end is hard, whichever of the two that is.
  EXPECT_EQ(outer.flags.hardEnd0 + outer.flags.hardEnd1, 1u);
  // End 0 of a soft edge is the vertex it shares with the edge before it in its zone behind.
  EXPECT_TRUE(inner.ends[0][1] == 20.0f && inner.ends[1][1] == 10.0f);
}

TEST_F(NavMeshTest, AGuessWhoseNeighbourHoldsThePointIsTakenBeforeTheScan) {
  NavMeshRecordDesc d = NavMeshGrid(2, 1, 10);
  NavZoneDesc cover;  // first in the scan, holding everything
  cover.corners = {0, 3, 5, 2};
  cover.sideGroups = {{}, {}, {}, {}};
  // Putting the cover first moves the grid's two squares to zones 1 and 2.
  d.rectangles.insert(d.rectangles.begin(), cover);
  CFWorldNodeNavMesh* m = LoadMesh(MeshWorld({MeshNode("Mesh", d)}), "mesh");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->FindZoneFromLocalPosition(15, 0, 5, nullptr, 0), m->ZoneAt(0));
  // (15, 5) is in zone 2. Without a guess the scan stops at the cover, zone 0. With zone 1 as the
  // guess its neighbour, zone 2, is tried before the scan and wins.
  EXPECT_EQ(m->FindZoneFromLocalPosition(15, 0, 5, m->ZoneAt(1), 0), m->ZoneAt(2));
}

TEST_F(NavMeshTest, AWorldSpaceMeshEndsAtTheOrigin) {
  NavMeshRecordDesc d = NavMeshGrid(1, 1, 10);
  d.worldSpace = 1;
  WsNode n = MeshNode("Mesh", d, 7.0f);
  // An offset of 7, a quarter turn about y and a scale of 3 give the node a placement that differs
  // from the identity in every part. All of it has to be gone after loading, from the transform
  // and from the matrix, whose row 3 holds the offset.
  n.record.placement.orientation[1] = 0.7071068f;
  n.record.placement.orientation[3] = 0.7071068f;
  n.record.placement.scale[0] = 3.0f;
  CFWorldNodeNavMesh* m = LoadMesh(MeshWorld({n}), "mesh");
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->navMeshFlags.worldSpace);
  EXPECT_EQ(m->transform->position[0], 0.0f);
  EXPECT_EQ(m->transform->scale[0], 1.0f);
  EXPECT_EQ(m->transform->orientation[1], 0.0f);
  EXPECT_EQ(m->transform->orientation[3], 1.0f);
  EXPECT_EQ(m->navMeshToWorld[3][0], 0.0f);
  EXPECT_EQ(m->navMeshToWorld[0][0], 1.0f);
}

TEST_F(NavMeshTest, LinksResolveToMeshesOnlyAndTheFinderIsSharedAndFreedOnce) {
  NavMeshRecordDesc a = NavMeshGrid(2, 1, 10);
  const int edge = qftools::NavGridEdge(2, 1, 1, 0, 2);
  // All five links start from the same edge, so they differ just in their targets. The first is
  // the one that can resolve; MeshB is a 1 x 1 grid whose single zone is 0, so zone 5 does not
  // exist.
  a.links = {{edge, 0, bkStringLwrCRC("MeshB", 0)},
             {edge, 5, bkStringLwrCRC("MeshB", 0)},   // no such zone
             {edge, 0, bkStringLwrCRC("World", 0)},   // a sector
             {edge, 0, bkStringLwrCRC("Marker", 0)},  // a node of another kind
             {edge, 0, bkStringLwrCRC("Nobody", 0)}};
  WsNode marker;
  marker.keyword = "refpoint";
  marker.name = "Marker";
  CFWorldNodeNavMesh* ma = LoadMesh(MeshWorld({MeshNode("MeshA", a), MeshNode("MeshB", NavMeshGrid(1, 1, 5)), marker}), "mesha");
  CFWorldNodeNavMesh* mb = Mesh("meshb");
  ASSERT_TRUE(ma && mb);
  EXPECT_EQ(ma->meshLinks[0].otherMesh, mb);
  EXPECT_EQ(ma->meshLinks[0].otherZone, mb->ZoneAt(0));
  // An unresolved link has both pointers null. For link 1 the mesh exists and the zone does not,
  // and the mesh is still not kept.
  for (int i = 1; i < 5; ++i) EXPECT_TRUE(!ma->meshLinks[i].otherMesh && !ma->meshLinks[i].otherZone) << "link " << i;
  EXPECT_TRUE(ma->edges[edge].flags.connectedToOtherMesh);

  _CFNavMeshRouteFinder* f = ma->assignedRouteFinder;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(mb->assignedRouteFinder, f);
  EXPECT_EQ(f->noofMeshes, 2);
  EXPECT_EQ(f->meshes[0], ma);
  EXPECT_EQ(f->meshes[1], mb);
  EXPECT_EQ(f->hardEdgePenalty, 2.0f);
  // Deleting a mesh empties its slot and raises the deleted count, and the other mesh keeps using
  // the finder. Once the second mesh is deleted too, f points to freed memory and must not be
  // read.
  ma->Delete();
  EXPECT_EQ(f->noofDeletedMeshes, 1);
  EXPECT_EQ(f->meshes[0], nullptr);
  EXPECT_EQ(mb->assignedRouteFinder, f);
  // The last one frees it (a second free would be caught by the sanitiser).
  mb->Delete();
}

TEST_F(NavMeshTest, MalformedRecordsFailTheLoad) {
  // Pairs a label for the failure message with a change that spoils one thing in a record that
  // would otherwise load.
  struct Case {
    const char* what;
    std::function<void(NavMeshRecordDesc&)> spoil;
  };
  // The 2 x 1 grid has 6 vertices and 7 edges, so vertex 6 and edge 7 are the first indices out of
  // range. The count cases leave the lists alone, so the stated count disagrees with the data that
  // follows.
  const Case cases[] = {
      {"an edge end past the vertices", [](NavMeshRecordDesc& d) { d.edges[0].end1 = 99; }},
      {"a negative edge end", [](NavMeshRecordDesc& d) { d.edges[2].end0 = -1; }},
      {"a corner past the vertices", [](NavMeshRecordDesc& d) { d.rectangles[1].corners[2] = 6; }},
      {"a zone's edge past the edges", [](NavMeshRecordDesc& d) { d.rectangles[0].sideGroups[1] = {7}; }},
      {"more edge references than the edges allow", [](NavMeshRecordDesc& d) { d.rectangles[0].sideGroups[1].push_back(2); }},
      {"a negative vertex count", [](NavMeshRecordDesc& d) { d.vertCount = -1; }},
      {"a vertex count past the data", [](NavMeshRecordDesc& d) { d.vertCount = 1 << 28; }},
      {"an edge count past the data", [](NavMeshRecordDesc& d) { d.hardCount = 0x7FFFFFF0; }},
      {"a negative triangle count", [](NavMeshRecordDesc& d) { d.triangleCount = -5; }},
      {"a rectangle count past the data", [](NavMeshRecordDesc& d) { d.rectangleCount = 1 << 27; }},
      {"a link's edge past the edges", [](NavMeshRecordDesc& d) { d.links = {{40, 0, 1}}; }},
      {"a negative link count", [](NavMeshRecordDesc& d) { d.linkCount = -2; }},
  };
  for (const Case& c : cases)
    for (bool binary : {false, true}) {
      // A new grid for every load keeps one case's damage out of the next. LoadMesh is not used
      // here because it expects the load to succeed.
      NavMeshRecordDesc d = NavMeshGrid(2, 1, 10);
      c.spoil(d);
      NewWorld(MeshWorld({MeshNode("Mesh", d)}), binary);
      Load();
      EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED) << c.what << (binary ? " (binary)" : " (text)");
    }
}

TEST_F(NavMeshTest, ARouteInOneZoneIsTheTargetThenTheStart) {
  CFWorldNodeNavMesh* m = LoadMesh(MeshWorld({MeshNode("Mesh", NavMeshGrid(2, 1, 10))}), "mesh");
  ASSERT_NE(m, nullptr);
  // Both points are in the square from x = 0 to 10, so the route crosses no edge and has no points
  // between its ends.
  const float start[3] = {2, 0, 2}, target[3] = {8, 0, 7};
  ASSERT_EQ(Search(m, start, target), 1);
  EXPECT_EQ(Route(m), (std::vector<P3>{{8, 0, 7}, {2, 0, 2}}));

  const float nowhere[3] = {2, -50, 2};
  _CFNavMeshRouteFinder* f = m->assignedRouteFinder;
  // Reset and the search are called separately here, so that the state counts can be read between
  // them and compared after the failure. The point is 50 units below the mesh, outside the height
  // range of every zone.
  f->Reset(nowhere, target, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  const int used = f->usedStates, open = f->noofOpenStates;
  EXPECT_EQ(CFWorldNodeNavMesh::SearchRoute(f, -1), -1) << "no start zone";
  EXPECT_EQ(f->usedStates, used) << "the search left as it was";
  EXPECT_EQ(f->noofOpenStates, open);
  EXPECT_EQ(f->endState, nullptr);
  EXPECT_EQ(Search(m, start, nowhere), -1) << "no target zone";
}

TEST_F(NavMeshTest, ABudgetOfOneStepGoesOnWhereItStopped) {
  CFWorldNodeNavMesh* m = LoadMesh(MeshWorld({MeshNode("Mesh", NavMeshGrid(6, 3, 10))}), "mesh");
  ASSERT_NE(m, nullptr);
  // The grid is 60 by 30 units and the points are in opposite corner squares, so the search needs
  // many steps.
  const float start[3] = {5, 0, 5}, target[3] = {55, 0, 25};
  ASSERT_EQ(Search(m, start, target), 1);
  const std::vector<P3> whole = Route(m);
  EXPECT_GT(whole.size(), 4u);
  EXPECT_EQ(whole.front(), (P3{55, 0, 25}));
  EXPECT_EQ(whole.back(), (P3{5, 0, 5}));

  EXPECT_EQ(Search(m, start, target, 1), 0);
  // The search is continued by calling SearchRoute without a Reset; going through Search would
  // start it again each time. The limit of 1000 calls ends the loop if the result stays 0.
  int calls = 1, r = 0;
  while ((r = CFWorldNodeNavMesh::SearchRoute(m->assignedRouteFinder, 1)) == 0 && calls < 1000) ++calls;
  EXPECT_EQ(r, 1);
  EXPECT_GT(calls, 3);
  // Stopping after every step must not change the outcome, so the points are compared exactly with
  // those of the unbroken search.
  EXPECT_EQ(Route(m), whole);
}

TEST_F(NavMeshTest, CostRulesAvoidHardAndDontRevisit) {
  CFWorldNodeNavMesh* m = LoadMesh(MeshWorld({MeshNode("Mesh", NavMeshGrid(2, 1, 10))}), "mesh");
  ASSERT_NE(m, nullptr);
  _CFNavMeshRouteFinder* f = m->assignedRouteFinder;
  const float start[3] = {5, 0, 5}, target[3] = {15, 0, 5};
  ASSERT_EQ(Search(m, start, target), 1);
  // The straight line from x = 5 to x = 15 costs 10. With avoidHard set, the hard edge penalty of
  // 2 doubles it to 20.
  EXPECT_FLOAT_EQ(f->endState->costToGetHere, 10.0f);
  f->flags.avoidHard = 1;
  ASSERT_EQ(Search(m, start, target), 1);
  EXPECT_FLOAT_EQ(f->endState->costToGetHere, 20.0f) << "every zone here has hard edges";
  f->flags.avoidHard = 0;

  // A state reached again more cheaply takes the new cost unless edges are not revisited.
  for (int dontRevisit : {0, 1}) {
    f->flags.dontRevisitEdges = dontRevisit;
    f->ResetStates();
    _TFNavMeshState* s = f->NewState();
    ASSERT_NE(s, nullptr);
    s->costToGetHere = 10;
    s->totalCost = 12;
    // The state is closed at a cost of 10 and a total of 12 before the cheaper offer of 4 and 6
    // arrives. Normally it takes the 4 and is opened again; with dontRevisitEdges it keeps the 10
    // and stays closed.
    f->CloseState(s);
    const float pos[2] = {1, 2};
    f->UpdateState(s, 4, 6, &f->states[0], pos);
    EXPECT_EQ(s->costToGetHere, dontRevisit ? 10.0f : 4.0f);
    EXPECT_EQ((bool)s->flags.closed, (bool)dontRevisit) << "reopened when updated";
  }
  f->flags.dontRevisitEdges = 0;
}

TEST_F(NavMeshTest, ATargetOffTheMeshEndsTheRouteWithItAndTheNearestPoint) {
  CFWorldNodeNavMesh* m = LoadMesh(MeshWorld({MeshNode("Mesh", NavMeshGrid(2, 1, 10))}), "mesh");
  ASSERT_NE(m, nullptr);
  // The mesh ends at x = 20, so the target is 5 units past it at a height the zones cover. The
  // search then aims for the nearest point (20, 0, 5), whereas a target far below the mesh fails.
  const float start[3] = {5, 0, 5}, target[3] = {25, 0, 5};
  ASSERT_EQ(Search(m, start, target), 1);
  unsigned int flags = 0;
  const std::vector<P3> route = Route(m, 0, &flags);
  // An assertion, because the lines after it index the route. Its least content is the target, the
  // nearest point on the mesh and the start.
  ASSERT_GE(route.size(), 3u);
  EXPECT_EQ(route[0], (P3{25, 0, 5}));
  EXPECT_EQ(route[1], (P3{20, 0, 5}));
  EXPECT_EQ(route.back(), (P3{5, 0, 5}));
  EXPECT_EQ(flags, 0x80000000u) << "targetOutsideMesh";
  // Cutting the route to one point keeps the target itself, and the flag is still set although the
  // nearest point is no longer in the list.
  EXPECT_EQ(Route(m, 1, &flags), (std::vector<P3>{{25, 0, 5}}));
  EXPECT_EQ(flags, 0x80000000u);
}

TEST_F(NavMeshTest, ARouteToALinkedMeshPlansCrossesAndRunsBackOverBoth) {
  for (bool binary : {false, true}) {
    CFWorldNodeNavMesh* a = LoadMesh(LinkedMeshes(), "mesha", binary);
    ASSERT_NE(a, nullptr);
    _CFNavMeshRouteFinder* f = a->assignedRouteFinder;
    const float start[3] = {5, 0, 5}, target[3] = {35, 0, 5};
    f->Reset(start, target, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(f->start.mesh, a);
    // The target is looked up in all the meshes of the finder, so a search begun through A can end
    // in B.
    EXPECT_EQ(f->target.mesh, Mesh("meshb"));
    EXPECT_EQ(CFWorldNodeNavMesh::SearchRoute(f, 1), 0) << "planning first";
    // With a budget of one step, the first two calls go into the plan over the meshes, which is
    // then complete and can be examined before the search runs on.
    EXPECT_EQ(CFWorldNodeNavMesh::SearchRoute(f, 1), 0);
    ASSERT_EQ(f->routePlan->noofPoints, 2) << "the link, then the target";
    // The plan is stored from the target backwards, so the link is at index 1. It is A's second
    // link, since the first has no mesh behind it.
    EXPECT_EQ(f->routePlan->Links()[1], &a->meshLinks[1]);
    EXPECT_EQ(CFWorldNodeNavMesh::SearchRoute(f, -1), 1);
    const std::vector<P3> route = Route(a);
    // B is placed at 20, so its inner edge at local x = 10 appears as 30. The seam at x = 20
    // occurs twice, once for each mesh's part of the route, and A's own inner edge follows at 10.
    EXPECT_EQ(route, (std::vector<P3>{{35, 0, 5}, {30, 0, 5}, {20, 0, 5}, {20, 0, 5}, {10, 0, 5}, {5, 0, 5}}));
  }
}

TEST_F(NavMeshTest, ASearchThatNeedsMoreStatesThanTheFinderHoldsFails) {
  CFWorldNodeNavMesh* m = LoadMesh(MeshWorld({MeshNode("Mesh", NavMeshGrid(6, 1, 10))}), "mesh");
  ASSERT_NE(m, nullptr);
  _CFNavMeshRouteFinder* f = m->assignedRouteFinder;
  const int capacity = f->noofStates;
  // Lowering the count limits the states the finder may hand out; the array itself is untouched.
  // Three are too few for a row of six squares, where the route has five edges to cross.
  f->noofStates = 3;
  const float start[3] = {5, 0, 5}, target[3] = {55, 0, 5};
  EXPECT_EQ(Search(m, start, target), -1);
  // With the count restored the same search succeeds, which shows that running out of states
  // leaves the finder usable after a Reset.
  f->noofStates = capacity;
  EXPECT_EQ(Search(m, start, target), 1);
}
