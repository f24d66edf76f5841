// Cloth, rope and soft body: the cloth's surface triangles and normals, the air on cloth and rope, and
// a soft body's own springs.
#include <array>

#include "bCollision/cloth.h"
#include "bCollision/joint.h"
#include "sceneFixture.h"

namespace {

class PointSystems : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    World();
    bcSimulationSetMethod(sim_, BSIMMETHOD_PENALTYMETHODS, 1, 1, 1.0f / 60, 1.0f / 120);
    sim_->globalFluidViscosity = 1;
  }
  void TearDown() override {
    for (_TBSimulationSystem* s : systems_) {
      if (s->simulation) bcSimulationRemoveSystem(sim_, s);
      bcSystemDelete(s);
    }
    SceneTest::TearDown();
  }
  /// A system of the kind with n point bodies (small spheres) at the given positions, in the world.
  _TBSimulationSystem* Points(int kind, int size, const std::vector<std::array<float, 3>>& at, int joints = 0) {
    // A system is added to the world with its joints made; one given joints here stays out of it.
    _TBSimulationSystem* s = bSimulationSystemCreate(nullptr, kind, size, 0, (int)at.size(), joints, 0, 0);
    memset(reinterpret_cast<char*>(s) + sizeof(_TBSimulationSystem), 0, (size_t)size - sizeof(_TBSimulationSystem));
    for (size_t i = 0; i < at.size(); i++) {
      const float p[4] = {at[i][0], at[i][1], at[i][2], 1};
      _TBBody* b = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 0.05f), 0.1f), p, nullptr, BBODYFLAG_MOVABLE);
      bBodySetSystem(b, s);
      s->body[i] = b;
    }
    if (joints == 0) bcSimulationAddSystem(sim_, s);
    systems_.push_back(s);
    return s;
  }
  /// A flat 3 x 3 cloth in the y = 0 plane (2 x 2 segments), drawn as two strips.
  _TBCloth* Cloth(int flags) {
    std::vector<std::array<float, 3>> at;
    for (int row = 0; row < 3; row++)
      for (int col = 0; col < 3; col++) at.push_back({(float)col, 0, (float)row});
    _TBCloth* c = reinterpret_cast<_TBCloth*>(Points(EBSIMSYSTEM_CLOTH, sizeof(_TBCloth), at));
    c->xSegments = c->ySegments = 2;
    static const int strips[14] = {0, 3, 1, 4, 2, 5, 5, 3, 6, 4, 7, 5, 8, 8};
    memcpy(indices_, strips, sizeof strips);
    c->bodyIndices = indices_;
    c->noofVerts = 14;
    c->normals = normals_;
    c->flags = flags;
    c->dragCoefficient = 2;
    c->lateralDragCoefficient = 3;
    c->airPressureMultiplier = 5;
    return c;
  }
  float Drag(int material) {
    float d = 0;
    bGetMaterialPairProperties(sim_, material, material, nullptr, nullptr, nullptr, &d, nullptr, nullptr);
    return d;
  }
  /// The normal every point of a flat cloth has, set directly.
  static void Set4Normal(_TBCloth* c, int i) {
    c->normals[i][0] = 0, c->normals[i][1] = 1, c->normals[i][2] = 0, c->normals[i][3] = 1;
  }
  static void ClearForces(_TBSimulationSystem* s) {
    for (int i = 0; i < s->noofBodies; i++) memset(s->body[i]->force, 0, sizeof s->body[i]->force);
  }
  std::vector<_TBSimulationSystem*> systems_;
  int indices_[14];
  TBVector normals_[9];
};

TEST_F(PointSystems, FlatClothNormalsAreOneSided) {
  _TBCloth* c = Cloth(0);
  bClothUpdate(c);
  const float y = c->normals[4][1];
  EXPECT_NEAR(fabsf(y), 1, 2e-3f);
  for (int i = 0; i < 9; i++) {
    SCOPED_TRACE(i);
    ExpectVec(c->normals[i], 0, y, 0, 2e-3f);
  }
}

TEST_F(PointSystems, ClothAirByModel) {
  struct Case {
    const char* name;
    int flags;
    float speed;  ///< along the normal
    bool pushed;
    float along;  ///< the force along the normal, per unit of k (model 0) or of the pressure multiplier
  } cases[] = {
      {"at rest", 0, 0, false, 0},
      {"drag across", 0, 1, true, -1},
      {"pressure", 0x18, 1, true, -1},
      {"off", 0x8, 1, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    _TBCloth* c = Cloth(k.flags);
    for (int i = 0; i < 9; i++) Set4Normal(c, i);
    const float kk = c->dragCoefficient * Drag(c->system.body[0]->material) * sim_->globalFluidViscosity;
    ASSERT_GT(kk, 0);
    for (int i = 0; i < 9; i++)
      for (int j = 0; j < 3; j++) c->system.body[i]->velocity[j] = c->normals[i][j] * k.speed;
    ClearForces(&c->system);
    bClothApplyAirResistance(c);
    const float unit = k.flags == 0x18 ? c->airPressureMultiplier : kk;
    for (int i = 0; i < 9; i++) {
      const float* f = c->system.body[i]->force;
      float along = f[0] * c->normals[i][0] + f[1] * c->normals[i][1] + f[2] * c->normals[i][2];
      if (!k.pushed) {
        EXPECT_EQ(f[0], 0.0f);
        EXPECT_EQ(f[1], 0.0f);
        EXPECT_EQ(f[2], 0.0f);
      } else {
        EXPECT_NEAR(along, k.along * unit, 1e-4f * fabsf(unit) + 1e-6f) << i;
      }
    }
  }
}

TEST_F(PointSystems, LateralClothDragResistsMotionAlongTheCloth) {
  _TBCloth* c = Cloth(0x10);
  for (int i = 0; i < 9; i++) Set4Normal(c, i);
  for (int i = 0; i < 9; i++) c->system.body[i]->velocity[0] = 1;  // along the cloth, across no normal
  ClearForces(&c->system);
  bClothApplyAirResistance(c);
  const float lateral = c->lateralDragCoefficient * Drag(c->system.body[0]->material) * sim_->globalFluidViscosity;
  for (int i = 0; i < 9; i++) EXPECT_NEAR(c->system.body[i]->force[0], -lateral, 1e-5f + 1e-4f * lateral);
}

TEST_F(PointSystems, ClothTrianglesFollowTheStrips) {
  _TBCloth* c = Cloth(0x8);
  auto* tris = static_cast<_TBCollisionTriangle*>(HeapBlock(8 * sizeof(_TBCollisionTriangle)));
  c->triList.noof = 8;
  c->triList.list = tris;
  for (int i = 0; i < 9; i++) memcpy(c->system.body[i]->nextPosition, c->system.body[i]->position, sizeof(TBVector));
  bClothUpdateTriList(c);
  // Triangle t of a strip holds its points t, t + 1 and t + 2.
  const int strip[2][6] = {{0, 3, 1, 4, 2, 5}, {3, 6, 4, 7, 5, 8}};
  for (int s = 0; s < 2; s++)
    for (int t = 0; t < 4; t++)
      for (int v = 0; v < 3; v++) {
        const float* want = c->system.body[strip[s][t + v]]->position;
        ExpectVec(tris[4 * s + t].verts[v], want[0], want[1], want[2]);
      }
  EXPECT_NEAR(fabsf(tris[0].normal[1]), 1, 1e-5f);
  c->triList.list = nullptr;
}

TEST_F(PointSystems, RopeAirUnlessSwitchedOff) {
  _TBRope* r = reinterpret_cast<_TBRope*>(Points(EBSIMSYSTEM_ROPE, sizeof(_TBRope), {{0, 0, 0}, {0, -1, 0}}));
  bRopeSetupFromSystem(&r->system);
  r->dragCoefficient = 4;
  const float k = 4 * Drag(r->system.body[0]->material) * sim_->globalFluidViscosity;
  for (int flags : {0, BROPEFLAG_NOAIR}) {
    r->flags = flags;
    ClearForces(&r->system);
    r->system.body[1]->velocity[0] = 2;
    bRopeApplyAirResistance(r);
    EXPECT_NEAR(r->system.body[1]->force[0], flags ? 0 : -2 * k, 1e-5f) << flags;
    EXPECT_EQ(r->system.body[0]->force[0], 0.0f);
  }
}

TEST_F(PointSystems, SoftBodySpringAtRestOnlyDamps) {
  _TBSoftBody* sb =
      reinterpret_cast<_TBSoftBody*>(Points(EBSIMSYSTEM_SOFTBODY, sizeof(_TBSoftBody), {{0, 0, 0}, {2, 0, 0}}, 1));
  _TBSpring spring;
  memset(&spring, 0, sizeof spring);
  spring.type = EBJOINT_FASTSPRING;
  spring.body1 = sb->system.body[0];
  spring.body2 = sb->system.body[1];
  spring.restLength = 2;
  spring.springForce = 100;
  spring.springDamping = 4;
  sb->system.joint[0] = reinterpret_cast<_TBJoint*>(&spring);
  sb->flags = BSOFTBODYFLAG_OWNSPRINGS;
  _TBBody* a = sb->system.body[0];
  _TBBody* b = sb->system.body[1];
  a->velocity[0] = 1;  // closing at 1
  ClearForces(&sb->system);
  bSoftBodyUpdate(sb, 0.1f);
  EXPECT_FLOAT_EQ(a->force[0], 0);
  EXPECT_FLOAT_EQ(b->force[0], 0);
  // 0.5 * damping * dt * relative speed = 0.2, each end towards the other's velocity.
  EXPECT_FLOAT_EQ(a->velocity[0], 0.8f);
  EXPECT_FLOAT_EQ(b->velocity[0], 0.2f);
  // Stretched by 0.5: pulled together with 50 at each end.
  b->position[0] = 2.5f;
  a->velocity[0] = b->velocity[0] = 0;
  ClearForces(&sb->system);
  bSoftBodyUpdate(sb, 0.1f);
  EXPECT_FLOAT_EQ(a->force[0], 50);
  EXPECT_FLOAT_EQ(b->force[0], -50);
  // Without its own springs nothing is applied.
  sb->flags = 0;
  ClearForces(&sb->system);
  bSoftBodyUpdate(sb, 0.1f);
  EXPECT_EQ(a->force[0], 0.0f);
  sb->system.noofJoints = 0;  // the spring is the test's, not the system's to delete
}

}  // namespace
