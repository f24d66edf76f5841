// A bare simulation world for the constraint tests: the solver arrays sized for a number of rows, the
// contact slots, and balls as bodies (deleted when the test ends).
#pragma once
#include <string.h>

#include <vector>

#include <gtest/gtest.h>

#include "bCollision/collision.h"
#include "bCollision/simulation.h"
#include "bCollision/simulationContact.h"
#include "qftest.h"

class SolverWorld : public ::testing::Test {
 protected:
  /// Starts the heap and sets up the world with solver arrays for `rows` rows and `contacts` empty slots.
  void StartWorld(int rows, int contacts) {
    qftest::StartHeap();
    memset(&sim_, 0, sizeof(sim_));
    sim_.matrixSize = rows;
    for (std::vector<float>* v : {&A_, &R_, &A11_}) v->assign(rows * rows, 0);
    for (std::vector<float>* v : {&v1_, &X1_, &a_, &f_, &df_, &da_, &fr_, &inv_, &inv2_}) v->assign(rows, 0);
    for (std::vector<int>* v : {&clamped_, &ignore_, &flags_}) v->assign(rows, 0);
    for (std::vector<V4>* v : {&normal_, &off1_, &off2_}) v->assign(rows, V4{});
    sim_.A = A_.data(), sim_.R = R_.data(), sim_.A11 = A11_.data(), sim_.v1 = v1_.data(), sim_.X1 = X1_.data();
    sim_.a = a_.data(), sim_.f = f_.data(), sim_.fChange = df_.data(), sim_.aChange = da_.data();
    sim_.friction = fr_.data(), sim_.inverse = inv_.data(), sim_.inverse2 = inv2_.data();
    sim_.clamped = clamped_.data(), sim_.ignore = ignore_.data(), sim_.solverFlags = flags_.data();
    sim_.normal = (TBVector*)normal_.data(), sim_.worldOffset1 = (TBVector*)off1_.data();
    sim_.worldOffset2 = (TBVector*)off2_.data();
    sim_.accelerationConstraintEpsilon = sim_.velocityConstraintEpsilon = sim_.displacementConstraintEpsilon = 0.001f;
    sim_.methodFlags = 0x3F;
    contacts_.assign(contacts, _TBSimulationContact{});
    sim_.contact = contacts_.data();
    sim_.maxContactIndex = -1;
  }
  void TearDown() override {
    for (_TBBody* b : bodies_) bcBodyDelete(b, 1);
  }
  /// A ball of radius 1 at (x, y, z); mass 0 makes it fixed.
  _TBBody* Ball(float x, float y, float z, float mass) {
    _TBCollisionSphere s;
    memset(&s, 0, sizeof(s));
    s.centre[3] = 1, s.radius = 1;
    _TBCollisionGeometry* g = bcCollisionGeometryCreate(nullptr, EBBODY_SPHERE, &s, mass, nullptr, BGEOMFLAG_COPYDATA);
    const float p[4] = {x, y, z, 1};
    _TBBody* b = bcBodyCreate(nullptr, g, nullptr, p, nullptr,
                              (mass > 0 ? BBODYFLAG_MOVABLE : 0) | BBODYFLAG_OWNSGEOMETRY, 0, nullptr);
    bodies_.push_back(b);
    return b;
  }
  static void Set(float* v, float x, float y, float z) { v[0] = x, v[1] = y, v[2] = z, v[3] = 1; }

  _TBSimulation sim_;
  std::vector<float> A_, R_, A11_, v1_, X1_, a_, f_, df_, da_, fr_, inv_, inv2_;
  std::vector<int> clamped_, ignore_, flags_;
  struct V4 {
    float v[4];
  };
  std::vector<V4> normal_, off1_, off2_;
  std::vector<_TBSimulationContact> contacts_;
  std::vector<_TBBody*> bodies_;
};
