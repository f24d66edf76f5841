// The fixture shared by the body tests: a fresh engine heap, checked for leaks at the end, and small
// builders of primitives and bodies.
#pragma once
#include <math.h>
#include <string.h>

#include <gtest/gtest.h>

#include "bActor/actorInstance.h"
#include "bCollision/body.h"
#include "bCollision/simulationContact.h"
#include "bKernel/heap.h"
#include "bMaths/maths.h"
#include "qftest.h"

class BodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap();
    free_ = bkHeapFreeSpace();
  }
  void TearDown() override { EXPECT_EQ(bkHeapFreeSpace(), free_) << "blocks left allocated"; }

  /// A heap geometry owning a copy of the primitive.
  template <typename P>
  _TBCollisionGeometry* Geom(EBBodyType type, const P& prim, float mass) {
    P copy = prim;
    return bcCollisionGeometryCreate(nullptr, type, &copy, mass, nullptr, BGEOMFLAG_COPYDATA);
  }
  static _TBCollisionSphere Sphere(float x, float y, float z, float r) {
    _TBCollisionSphere s;
    memset(&s, 0, sizeof(s));
    s.centre[0] = x, s.centre[1] = y, s.centre[2] = z, s.centre[3] = 1;
    s.radius = r;
    return s;
  }
  static _TBCollisionAABox Box(float x0, float y0, float z0, float x1, float y1, float z1) {
    return {{x0, y0, z0, 1}, {x1, y1, z1, 1}};
  }
  /// A movable body that owns its geometry.
  _TBBody* Body(_TBCollisionGeometry* g, const float* pos = nullptr, const float* q = nullptr,
                unsigned int flags = BBODYFLAG_MOVABLE) {
    return bcBodyCreate(nullptr, g, nullptr, pos, q, flags | BBODYFLAG_OWNSGEOMETRY, 0, nullptr);
  }
  static void ExpectVec(const float* v, float x, float y, float z, float tol = 1e-4f) {
    EXPECT_NEAR(v[0], x, tol);
    EXPECT_NEAR(v[1], y, tol);
    EXPECT_NEAR(v[2], z, tol);
  }
  static void ExpectDiag(const TBMatrix m, float x, float y, float z, float tol = 1e-4f) {
    EXPECT_NEAR(m[0][0], x, tol);
    EXPECT_NEAR(m[1][1], y, tol);
    EXPECT_NEAR(m[2][2], z, tol);
  }
  int free_ = 0;
};
