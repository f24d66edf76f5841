// Actor-driven collision hierarchies: the walk paired with the actor's node tree, binding, and the
// velocities of two recorded steps.
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "../Files/discFixture.h"
#include "bCollision/collisionActor.h"
#include "bActor/actorInstance.h"
#include "bMaths/maths.h"
#include "collMeshWriter.h"

namespace {

qftools::CollMeshNode Leaf(float x) {
  qftools::CollMeshNode n;
  qftools::CollMeshTriangle t;
  const float v[3][3] = {{x, 0, 0}, {x, 0, 1}, {x + 1, 0, 1}};
  memcpy(t.v, v, sizeof(v));
  n.tris = {t};
  return n;
}

struct Visit {
  float x;  // the first vertex of the child's first triangle names it
  bool identity;
  _TBActorNodeInstance* node;
};
std::vector<Visit> gVisits;
float gStopAt = -1.0f;

int Record(const TBMatrix m, _TBCollisionMesh* h, _TBActorNodeInstance* n, void*) {
  const float x = h->vertices.get()[0].x;
  gVisits.push_back({x, memcmp(m, bIdentityMatrix, sizeof(TBMatrix)) == 0, n});
  return x == gStopAt ? 1 : 0;
}

// Actor nodes and instances in static storage: the mesh's image pointers hold 32-bit addresses.
_TBActorNodeInstance gNodes[4];
_TBActorInstance gActor;

class Hierarchies : public discfix::DiscTest {
 protected:
  void SetUp() override {
    DiscTest::SetUp();
    gVisits.clear();
    gStopAt = -1.0f;
    memset(gNodes, 0, sizeof(gNodes));
    memset((void*)&gActor, 0, sizeof(gActor));
    memcpy(gActor.objectToWorld, bIdentityMatrix, sizeof(TBMatrix));
    for (auto& n : gNodes) memcpy(n.nodeToLocalWorld, bIdentityMatrix, sizeof(TBMatrix));
  }
  void TearDown() override {
    if (mesh_) bDeleteCollisionMesh(mesh_);
    DiscTest::TearDown();
  }
  /// The ring [A (child C), B (child E), D] at x 0, 2 (C: 1, E: 3) and 4.
  _TBCollisionMesh* Load() {
    qftools::CollMeshNode a = Leaf(0), b = Leaf(2);
    a.children = {Leaf(1)};
    b.children = {Leaf(3)};
    std::string error;
    std::vector<uint8_t> image = qftools::BuildCollisionMeshHierarchy({a, b, Leaf(4)}, {}, &error);
    EXPECT_FALSE(image.empty()) << error;
    mesh_ = bFixupCollisionMesh(discfix::HeapCopy(image), (int)image.size());
    EXPECT_NE(mesh_, nullptr);
    if (mesh_) mesh_->resInfo.packageId.word = 0;
    return mesh_;
  }
  /// Actor nodes A, B, D in a list (null-ended) with children C under A and E under B.
  void LinkActor() {
    gNodes[0].next = &gNodes[1];
    gNodes[1].next = &gNodes[2];
    gNodes[0].children = &gNodes[3];
    gActor.rootNodeInstance = &gNodes[0];
  }
  _TBCollisionMesh* mesh_ = nullptr;
};

std::vector<float> Order() {
  std::vector<float> xs;
  for (const Visit& v : gVisits) xs.push_back(v.x);
  return xs;
}

TEST_F(Hierarchies, WithoutAnActorEveryChildGetsTheIdentityAndNoNode) {
  _TBCollisionMesh* m = Load();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(bTraverseCollisionHierarchy(m, nullptr, Record, nullptr), 0);
  EXPECT_EQ(Order(), (std::vector<float>{0, 1, 2, 3, 4}));
  for (const Visit& v : gVisits) {
    EXPECT_TRUE(v.identity);
    EXPECT_EQ(v.node, nullptr);
  }
  // A visitor answering 1 on the ring's second child stops there: neither its child nor the rest.
  gVisits.clear();
  gStopAt = 2;
  EXPECT_EQ(bTraverseCollisionHierarchy(m, nullptr, Record, nullptr), 1);
  EXPECT_EQ(Order(), (std::vector<float>{0, 1, 2}));
}

TEST_F(Hierarchies, ChildrenFollowTheirActorNodes) {
  _TBCollisionMesh* m = Load();
  ASSERT_NE(m, nullptr);
  LinkActor();
  TBMatrix world;
  bmVanillaMatTranslate(world, 0, 10, 0);
  const float bmin[3] = {-1, -2, -3}, bmax[3] = {4, 5, 6};
  memcpy(gActor.objectToWorld, world, sizeof(TBMatrix));
  memcpy(gActor.boundsMin, bmin, sizeof(bmin));
  memcpy(gActor.boundsMax, bmax, sizeof(bmax));
  gNodes[1].nodeToLocalWorld[3][0] = 7;  // B's node sits at x 7 of the actor
  // binding clears the placement and takes the actor's bounds
  const float at[4] = {3, 0, 0, 1};
  memcpy(m->position, at, sizeof(at));
  m->flags |= BCOLLMESHFLAG_PLACED;
  bcCollisionMeshSetControllingActorInstance(m, &gActor);
  EXPECT_EQ(m->flags & 3u, 0u);
  EXPECT_EQ(m->position[0], 0.0f);
  EXPECT_EQ(m->min[1], -2.0f);
  EXPECT_EQ(m->max[2], 6.0f);
  // E (under B) has no actor node: it is walked as without one, and that is logged once per mesh.
  std::string log = LogOf([&] {
    struct Ctx {
      static int Check(const TBMatrix mat, _TBCollisionMesh* h, _TBActorNodeInstance* n, void*) {
        const float x = h->vertices.get()[0].x;
        gVisits.push_back({x, false, n});
        if (x == 2) {
          EXPECT_EQ(mat[3][0], 7.0f);
          EXPECT_EQ(mat[3][1], 10.0f);  // the node's matrix, then the actor's
        }
        if (x == 3) {
          EXPECT_EQ(memcmp(mat, bIdentityMatrix, sizeof(TBMatrix)), 0);
        }
        return 0;
      }
    };
    bTraverseCollisionHierarchy(m, &gActor, Ctx::Check, nullptr);
    bTraverseCollisionHierarchy(m, &gActor, Ctx::Check, nullptr);
  });
  ASSERT_EQ(gVisits.size(), 10u);
  EXPECT_EQ(gVisits[0].node, &gNodes[0]);
  EXPECT_EQ(gVisits[1].node, &gNodes[3]);
  EXPECT_EQ(gVisits[2].node, &gNodes[1]);
  EXPECT_EQ(gVisits[3].node, nullptr);
  EXPECT_EQ(gVisits[4].node, &gNodes[2]);
  size_t lines = 0;
  for (size_t at = log.find("more mesh nodes"); at != std::string::npos; at = log.find("more mesh nodes", at + 1))
    lines++;
  EXPECT_EQ(lines, 1u) << log;
  // An actor whose siblings come round in a ring is used up when it comes back to the first.
  gNodes[2].next = &gNodes[0];
  gVisits.clear();
  bTraverseCollisionHierarchy(m, &gActor, Record, nullptr);
  EXPECT_EQ(gVisits[4].node, &gNodes[2]);
}

TEST_F(Hierarchies, VelocitiesFromTwoSteps) {
  _TBCollisionMesh* m = Load();
  ASSERT_NE(m, nullptr);
  LinkActor();
  gNodes[2].children = nullptr;
  gNodes[1].children = &gNodes[3];  // E follows a node too this time (C shares it: no matter here)
  bcCollisionMeshSetControllingActorInstance(m, &gActor);
  _TBCollisionMesh* a = m->root;
  _TBCollisionMesh* b = a->next;
  _TBCollisionMesh* d = b->next;
  const struct {
    float dx;
    int turn;  // 0 none, 1 about X by 90 degrees, 2 about the node's own Z
    float timestep;
    float speed, spin;
  } cases[] = {
      {0.2f, 0, 0.02f, 10.0f, 0.0f},
      {0.0f, 1, 0.5f, 0.0f, 3.1415927f},
      {0.0f, 2, 0.5f, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    for (auto& n : gNodes) memcpy(n.nodeToLocalWorld, bIdentityMatrix, sizeof(TBMatrix));
    bcCollisionMeshRecordAnimState(m);
    EXPECT_EQ(a->nodeInstance.get(), &gNodes[0]);
    gNodes[0].nodeToLocalWorld[3][0] += c.dx;
    if (c.turn == 1) bmVanillaMatXRotation(gNodes[0].nodeToLocalWorld, 1.5707964f);
    if (c.turn == 2) bmVanillaMatZRotation(gNodes[0].nodeToLocalWorld, 1.5707964f);
    bcCollisionMeshUpdateAnimVelocities(m, c.timestep, nullptr);
    EXPECT_NEAR(a->velocity[0], c.speed, 1e-3f);
    EXPECT_EQ(a->velocity[3], 1.0f);
    const float spin = sqrtf(a->angularVelocity[0] * a->angularVelocity[0] +
                             a->angularVelocity[1] * a->angularVelocity[1] +
                             a->angularVelocity[2] * a->angularVelocity[2]);
    EXPECT_NEAR(spin, c.spin, 1e-4f);
    EXPECT_EQ(d->velocity[0], 0.0f);  // a node that stood still
    // one submesh alone, from its recorded node
    a->velocity[0] = -1;
    bcCollisionMeshUpdateAnimVelocities(m, c.timestep, a);
    EXPECT_NEAR(a->velocity[0], c.speed, 1e-3f);
  }
  // No step: nothing is divided by zero.
  a->velocity[0] = 5;
  EXPECT_EQ(bcCollisionMeshUpdateAnimVelocities(m, 0.0f, nullptr), 0);
  EXPECT_EQ(a->velocity[0], 5.0f);
}

}  // namespace
