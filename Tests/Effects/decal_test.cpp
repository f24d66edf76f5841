// The decal system: its capacities, the run-length vertex map as decals come and go, recycling,
// permanent decals, the square's basis, its polls, its custom decals and the values it refuses.
#include <float.h>

#include "effect_support.h"
#include "frRuntime/CFWorldNodeDecalSystem.h"

namespace {

using effecttest::EffectTest;
using effecttest::Prim;

// Fixture that builds small decal systems whose vertex budgets can be worked out by hand, and
// reads their free-space map back.
class Decals : public EffectTest {
 protected:
  // Adds a system with verts vertices and at most decals records. A small verts lowers the record
  // count too, since the table holds no more than verts / minPer.
  CFWorldNodeDecalSystem* System(int verts, int decals, int minPer = 5, bool replace = true) {
    auto* s = Add(new ("File", 0, 0x1001) CFWorldNodeDecalSystem(), "decals");
    _TDecalSystemNodeParams p = {verts, decals, 2, minPer, 8, 2};
    s->InitialiseFromStructure(&p);
    // Recycling is on once InitialiseFromStructure has run, so the flag has to be cleared after
    // that call, not before.
    if (!replace) s->decalFlags &= ~FDECALSYSTEMFLAG_REPLACEOLDDECALS;
    return s;
  }
  // A square takes six vertices, its four corners plus a copy at each end, so 12, 18 and 30
  // vertices hold two, three and five squares. A life of FLT_MAX makes the decal permanent.
  _TFDecalInfo* Square(CFWorldNodeDecalSystem* s, float life, float x = 0.0f) {
    const float pos[3] = {x, 0.0f, 0.0f}, up[3] = {0.0f, 1.0f, 0.0f};
    return s->AddSimpleDecal(pos, up, 1.0f, 100, 100, 100, 127, life, 0, 0, 1, 1, nullptr);
  }
  // In a free run each entry counts the free vertices from itself to the end of the run. An empty
  // map of 60 therefore reads 60, 59, down to 1.
  static std::vector<int> Marks(const CFWorldNodeDecalSystem* s) {
    std::vector<int> m;
    for (int i = 0; i < s->maxVerts; ++i) m.push_back(s->vertInfo[i].emptySpace);
    return m;
  }
};

TEST_F(Decals, TheRecordTableIsSizedByTheSmallestDecal) {
  // 60 vertices at a minimum of 5 per decal allow 12 records, fewer than the 20 asked for.
  auto* s = System(60, 20);
  EXPECT_EQ(s->allocatedDecals, 12);
  EXPECT_EQ(s->maxDecals, 12);
  EXPECT_EQ(s->maxMovingDecals, 2);
  EXPECT_EQ(Marks(s).front(), 60);
  EXPECT_EQ(Marks(s).back(), 1);
  auto* tiny = Add(new ("File", 0, 0x1001) CFWorldNodeDecalSystem(), "tiny");
  _TDecalSystemNodeParams p = {60, 20, 0, 0, 0, 0};
  tiny->InitialiseFromStructure(&p);
  EXPECT_EQ(tiny->minVertsPerDecal, 5) << "a bound of 0 becomes 5: the table divides by it";
  EXPECT_EQ(tiny->allocatedDecals, 12);
}

TEST_F(Decals, AFullSystemRecyclesTheDecalWithTheLeastLife) {
  // 18 / 5 gives three records, and three squares of six use all 18 vertices, so the system is out
  // of both at once.
  auto* s = System(18, 3);
  _TFDecalInfo* keep = Square(s, FLT_MAX);
  _TFDecalInfo* shortest = Square(s, 2.0f, 1.0f);
  _TFDecalInfo* longer = Square(s, 5.0f, 2.0f);
  ASSERT_TRUE(keep && shortest && longer);
  EXPECT_TRUE(keep->flags & FDECALFLAG_PERMANENT);
  // The flag changes nothing for the next square, because 2 seconds is already the least life. It
  // matters for the later refusal, where this is the one decal left that isn't permanent.
  longer->flags |= FDECALFLAG_DONTREMOVETHISFRAME;
  // Taken as a number now, since the record behind shortest may be reused for the new decal.
  const int freed = shortest->firstVertIndex;
  _TFDecalInfo* fresh = Square(s, 1.0f, 3.0f);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->firstVertIndex, freed) << "the space of the shortest life is reused";
  EXPECT_TRUE(keep->flags & FDECALFLAG_ACTIVE);
  EXPECT_TRUE(longer->flags & FDECALFLAG_ACTIVE);
  EXPECT_EQ(s->noofDecals, 3);
  // Permanent and protected decals only: nothing can be recycled.
  fresh->life = FLT_MAX, fresh->flags |= FDECALFLAG_PERMANENT;
  EXPECT_EQ(Square(s, 1.0f), nullptr);
  // 12 / 5 gives two records, so the third square below finds the system full.
  auto* strict = System(12, 2, 5, false);
  ASSERT_NE(Square(strict, 1.0f), nullptr);
  ASSERT_NE(Square(strict, 1.0f), nullptr);
  EXPECT_EQ(Square(strict, 1.0f), nullptr) << "without recycling a full system refuses";
}

TEST_F(Decals, AZeroLifeNeverAgesOutButIsRecycledFirst) {
  auto* s = System(12, 2);
  _TFDecalInfo* zero = Square(s, 0.0f);
  _TFDecalInfo* timed = Square(s, 0.5f, 1.0f);
  // 60 frames make one second, twice the timed decal's life.
  Step(s, 60);
  EXPECT_TRUE(zero->flags & FDECALFLAG_ACTIVE) << "never removed by age";
  EXPECT_FALSE(timed->flags & FDECALFLAG_ACTIVE) << "aged out";
  // Read before zero is recycled, when its record may be given to another decal.
  const int zeroFirst = zero->firstVertIndex;
  // This one fits in the space the timed decal left, so nothing has to be recycled yet.
  _TFDecalInfo* other = Square(s, 10.0f);
  ASSERT_NE(other, nullptr);
  _TFDecalInfo* again = Square(s, 10.0f);  // full: one must go
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->firstVertIndex, zeroFirst) << "the zero-life decal went first";
  EXPECT_TRUE(other->flags & FDECALFLAG_ACTIVE);
}

TEST_F(Decals, FreeingMergesNeighbouringRunsAndMovesTheEnd) {
  // The three squares lie at 0 to 5, 6 to 11 and 12 to 17, which puts the last used index at 17.
  auto* s = System(30, 5);
  _TFDecalInfo* a = Square(s, 9.0f);
  _TFDecalInfo* b = Square(s, 9.0f);
  _TFDecalInfo* c = Square(s, 9.0f);
  const int aFirst = a->firstVertIndex, cFirst = c->firstVertIndex;
  EXPECT_EQ(s->maxVertIndex, 17);
  // FreeVertices returns the run and lowers noofDecals, while the test itself clears the record's
  // flags so that the record no longer counts as active.
  s->FreeVertices(aFirst, 0);
  a->flags = 0;
  // Now 0 to 5 and 12 to 29 are free on either side of b, so the last used index falls to 11.
  s->FreeVertices(cFirst, 0);
  c->flags = 0;
  EXPECT_EQ(s->maxVertIndex, 11) << "back to the end of the middle decal";
  // Freeing the middle has to join the runs on both sides, or the map would show three counts
  // instead of one running from 30 to 1.
  s->FreeVertices(b->firstVertIndex, 0);
  b->flags = 0;
  std::vector<int> expected;
  for (int i = 0; i < 30; ++i) expected.push_back(30 - i);
  EXPECT_EQ(Marks(s), expected) << "one free run again";
  EXPECT_EQ(s->noofDecals, 0);
  EXPECT_EQ(s->firstFreeVertIndex, 0);
}

TEST_F(Decals, TheSquaresBasisFollowsTheSurface) {
  struct Case {
    const char* name;
    float normal[3];
    float sideAxis;  // the component of C0 - C2 (S) that is non-zero
    // Index of that component in a position: 0 for x, 2 for z.
    int axis;
  } cases[] = {
      {"floor: forward (1, 0, 0)", {0, 1, 0}, -1.0f, 2},  // S = up x (1,0,0) = (0,0,-1)
      {"wall: forward (0, 1, 0)", {0, 0, 1}, -1.0f, 0},   // S = (0,0,1) x (0,1,0) = (-1,0,0)
  };
  for (const Case& c : cases) {
    auto* s = System(12, 2);
    const float pos[3] = {0, 0, 0};
    _TFDecalInfo* d = s->AddSimpleDecal(pos, c.normal, 2.0f, 1, 2, 3, 4, 1.0f, 0, 0, 1, 1, nullptr);
    ASSERT_NE(d, nullptr) << c.name;
    auto* v = (_TBPrimVertex*)bdVertexBufferLock(s->vertexBuffer, 0);
    // Within a square, index 0 is the leading copy, 1 to 4 are the corners C0 to C3, and 5 is the
    // trailing copy.
    const float* c0 = &v[d->firstVertIndex + 1].x;
    const float* c2 = &v[d->firstVertIndex + 3].x;
    // With a size of 2 the floor case expects C0.z - C2.z = 2 * -1 = -2. A flipped cross product
    // would give +2.
    EXPECT_NEAR(c0[c.axis] - c2[c.axis], 2.0f * c.sideAxis, 1e-5f) << c.name;
    EXPECT_EQ(v[d->firstVertIndex].x, v[d->firstVertIndex + 1].x) << "the leading copy";
    EXPECT_EQ(v[d->firstVertIndex + 5].z, v[d->firstVertIndex + 4].z) << "the trailing copy";
    EXPECT_EQ(v[d->firstVertIndex + 2].rgba[3], 4);
    bdVertexBufferUnlock(s->vertexBuffer);
    s->Delete();
  }
}

TEST_F(Decals, PollsComeOnWithTheFirstDecalAndGoAfterTheLast) {
  auto* s = System(12, 2);
  EXPECT_FALSE(s->pollFlags.update);
  EXPECT_FALSE(s->pollFlags.renderForeground);
  Square(s, 0.1f);
  EXPECT_TRUE(s->pollFlags.update);
  EXPECT_TRUE(s->pollFlags.renderForeground);
  // Ten frames are about 0.167 seconds, past the life of 0.1. The polls are checked after one
  // further update.
  Step(s, 10);
  EXPECT_EQ(s->noofDecals, 0);
  Step(s, 1);
  EXPECT_FALSE(s->pollFlags.update);
  EXPECT_FALSE(s->pollFlags.renderForeground);
}

TEST_F(Decals, AllDecalsDrawAsOneStrip) {
  auto* s = System(30, 5);
  Square(s, 5.0f);
  _TFDecalInfo* gone = Square(s, 5.0f, 1.0f);
  Square(s, 5.0f, 2.0f);
  // The middle square held vertices 6 to 11. They stay in the strip as a gap, and vertex 8,
  // checked below, is one of them.
  s->FreeVertices(gone->firstVertIndex, 0);
  gone->flags = 0;
  std::vector<Prim> prims = Rendered(s);
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].op, GX_TRIANGLESTRIP);
  EXPECT_EQ(prims[0].vertices.size(), 18u) << "from the first vertex to the last in use, the freed gap zeroed";
  EXPECT_EQ(prims[0].vertices[8].rgba[3], 0);
}

TEST_F(Decals, CustomDecalsPastAByteAreRefused) {
  auto* s = System(600, 10);
  // Must hold at least the largest n in the table, which is 254.
  std::vector<_TBPrimVertex> verts(254);
  struct Case {
    // A decalSize of 0 takes the size from n, and degenerates add two vertices. So 253 makes 255,
    // the most a byte holds, and 254 makes 256. A given size of 255 fits without degenerates and
    // fails with them.
    int n, decalSize, degenerates;
    bool made;
  } cases[] = {{8, 0, 1, true}, {253, 0, 1, true}, {254, 0, 1, false}, {4, 255, 0, true}, {4, 255, 1, false}};
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    _TFDecalInfo* d = s->AddCustomDecalChecked(verts.data(), c.n, 1.0f, c.decalSize, c.degenerates);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(d != nullptr, c.made) << c.n << " " << c.decalSize << " " << c.degenerates;
    EXPECT_EQ(log.find("refused") != std::string::npos, !c.made);
    // Emptying the system after each success means a refusal comes from the decal's size and not
    // from a lack of room.
    if (d) s->RemoveOldestDecal(EFDECALTYPE_ANY);
  }
}

TEST_F(Decals, TheRecordCapsItsVerticesAndRefreshRate) {
  struct Case {
    const char* name;
    int maxVerts, updatesPerSecond, minPer, deploy;
    // The delay is 60 frames divided by the updates per second: 10 gives 6. A rate of 0 gives 60,
    // and 120, which would round down to 0, is held at 1.
    int expectVerts, expectDelay, expectMin;
    bool warning;
  } cases[] = {
      {"plain", 60, 10, 5, 1, 60, 6, 5, false},
      {"too many vertices", 40000, 10, 5, 1, 32767, 6, 5, true},
      {"no updates a second", 60, 0, 5, 1, 60, 60, 5, true},
      {"more updates than frames", 60, 120, 5, 1, 60, 1, 5, true},
      {"no vertices a decal", 60, 10, 0, 1, 60, 6, 5, true},
      {"an unknown deploy location", 60, 10, 5, 30, 60, 6, 5, true},
  };
  for (const Case& c : cases) {
    // The text and binary forms of a record must give the same values and warnings.
    for (bool binary : {false, true}) {
      auto* s = Add(new ("File", 0, 0x1001) CFWorldNodeDecalSystem(), "parsed");
      qftools::WorldScript own;
      qftools::DecalSystemRecordDesc d;
      d.maxVerts = c.maxVerts, d.maxDecals = 20, d.minVertsPerDecal = c.minPer, d.maxVertsPerDecal = 8;
      d.updatesPerSecond = c.updatesPerSecond, d.facingAngle = 60.0f, d.distanceLimit = 5.0f;
      d.textureDeploy = c.deploy;
      qftools::WriteDecalSystemRecord(own, d);
      testing::internal::CaptureStderr();
      qftools::WorldScript s2;
      // The node and advanced records come before the system's own data, the order in which
      // ParseNode reads them.
      qftools::WriteNodeRecord(s2, {});
      qftools::WriteAdvancedRecord(s2, qftools::AdvancedRecordDesc());
      s2.Append(own);
      s2.Word("next");
      script_ = worldtest::Form(s2, binary);
      world->fSetData(script_.data(), (unsigned int)script_.size());
      // Has to agree with the form just written, and be set before ParseNode reads it.
      world->binaryFile = binary;
      s->ParseNode(world);
      const std::string log = testing::internal::GetCapturedStderr();
      EXPECT_EQ(s->maxVerts, c.expectVerts) << c.name;
      EXPECT_EQ(s->cameraFacingParams.updateDelayFrames, c.expectDelay) << c.name;
      EXPECT_EQ(s->minVertsPerDecal, c.expectMin) << c.name;
      // The facing angle of 60 degrees is kept as its cosine, 0.5.
      EXPECT_NEAR(s->cameraFacingParams.dotProductLimit, 0.5f, 1e-5f) << c.name;
      EXPECT_TRUE(s->decalFlags & FDECALSYSTEMFLAG_REPLACEOLDDECALS);
      // Locations from 0 to 4 are kept, while 30 falls back to 0.
      EXPECT_EQ((int)s->textureDeployLocation, c.deploy < 5 ? c.deploy : 0) << c.name;
      EXPECT_EQ(log.find("WARNING") != std::string::npos, c.warning) << c.name << ": " << log;
      s->Delete();
    }
  }
}

}  // namespace
