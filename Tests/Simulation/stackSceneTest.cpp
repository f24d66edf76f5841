// Crates under the constraint solver through the real step, at the benchmark's settings (unit cubes of
// mass 1 on a static floor box, friction 0.5, steps of 1/50 s): a stack of ten stands, a crate on a
// slope gentler than its friction angle stays put and one on a steeper slope slides, and a crate on a
// floor box much wider than itself touches it within its own footprint.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "bCollision/collision.h"
#include "bCollision/constraint.h"
#include "../../Corvid/Common/Src/bCollision/colWide512.h"
#include "../../Corvid/Common/Src/bCollision/simulationHeldPoints.h"
#include "../../Corvid/Common/Src/bCollision/simulationPhases.h"
#include "bCollision/collision.h"
#include "bMaths/quat.h"
#include "sceneFixture.h"

namespace {

constexpr float kStep = 1.0f / 50;

class StackScene : public SceneTest {
 protected:
  void MakeWorld(bool sleeping, EBSimulationMethodType method = BSIMMETHOD_CONSTRAINTSOLVER) {
    // Friction 0.5 for the pair: each material's coefficient is its square root.
    table_[0] = {0, 0.70710678f, 0, 0, 0, 0};
    sim_ = bcSimulationCreate(nullptr, 256, sleeping ? 0u : (unsigned int)BSIMCREATE_NOAUTODISABLE, table_, 1, 0, 16,
                              nullptr, 64, 16);
    bcSimulationSetMethod(sim_, method, 1, 1, kStep, kStep);
    const float g[4] = {0, -9.81f, 0, 1};
    bcSimulationSetGravity(sim_, g);
  }
  /// A static box of half size 10 x 0.5 x 10 whose top face's centre is at the origin, turned by q about
  /// that point (no turn when q is NULL).
  _TBBody* Floor(const float* q = nullptr) {
    _TBCollisionBox box;
    memset(&box, 0, sizeof(box));
    box.position[3] = 1, box.orientation[3] = 1;
    box.halfSize[0] = box.halfSize[2] = 10, box.halfSize[1] = 0.5f, box.halfSize[3] = 1;
    float p[4] = {0, -0.5f, 0, 1};
    if (q) {
      TBMatrix m;
      bmVanillaQuatToMatrix(m, q);
      for (int k = 0; k < 3; k++) p[k] = -0.5f * m[1][k];
    }
    _TBBody* b = Body(Geom(EBBODY_BOX, box, 0), p, q, BBODYFLAG_DELETEWITHSIMULATION);
    bcSimulationAddBody(sim_, b);
    return b;
  }
  void Steps(int n) {
    for (int i = 0; i < n; i++) bcSimulationStep(sim_, kStep, -1, 8, 0);
  }
  void End() {
    bcSimulationDelete(sim_);
    sim_ = nullptr;
  }
  /// A world of room for `crates` crates that never sleep, under the constraint solver, on the floor.
  void MakeCratesWorld(int crates) {
    sim_ = bcSimulationCreate(nullptr, 8 * crates, BSIMCREATE_NOAUTODISABLE, table_, 1, 0, crates + 1, nullptr, 64,
                              16);
    bcSimulationSetMethod(sim_, BSIMMETHOD_CONSTRAINTSOLVER, 1, 1, kStep, kStep);
    const float g[4] = {0, -9.81f, 0, 1};
    bcSimulationSetGravity(sim_, g);
    Floor();
  }
  /// Each body's position, orientation, velocity and angular velocity, four floats each.
  static std::vector<float> StateOf(const std::vector<_TBBody*>& bodies) {
    std::vector<float> state;
    for (_TBBody* b : bodies)
      for (const float* v : {b->position, b->orientation, b->velocity, b->angularVelocity})
        state.insert(state.end(), v, v + 4);
    return state;
  }
  /// Two runs' StateOf the same bit for bit.
  static void ExpectSameBits(const std::vector<float>& one, const std::vector<float>& other) {
    ASSERT_EQ(one.size(), other.size());
    for (size_t i = 0; i < one.size(); i++) {
      uint32_t a, b;
      memcpy(&a, &one[i], 4), memcpy(&b, &other[i], 4);
      ASSERT_EQ(a, b) << "body " << i / 16 << ", float " << i % 16 << ": " << one[i] << " against " << other[i];
    }
  }
  /// StateOf `towers` towers of five cubes of differing masses and turns after 150 steps, the held
  /// passes answering at most `lanes` rings together and the AVX-512 copies of the kernels on or off
  /// (both put back as the CPU has them afterwards). The towers stand seven to a row.
  std::vector<float> TowersInLanes(int towers, int lanes, bool wide512) {
    constexpr int kHigh = 5;
    constexpr float kRowZ[] = {-2, 2, -6, 6, -9, 9};
    table_[0] = {0, 0.70710678f, 0, 0, 0, 0};
    const bool has512 = bcol::wide512;
    bSimulationHeldLanes(lanes);
    bcol::wide512 = wide512;
    MakeCratesWorld(towers * kHigh);
    std::vector<_TBBody*> cubes;
    for (int t = 0; t < towers; t++) {
      float q[4];
      bmVanillaQuatYRotation(q, 0.3f * (float)t);
      for (int h = 0; h < kHigh; h++) {
        // A little apart, so that each lands on the one below.
        _TBBody* b = BoxBody(-7.5f + 2.5f * (float)(t % 7), 0.5f + 1.02f * (float)h, kRowZ[t / 7], 0.5f,
                             0.5f + (float)(t % 5));
        bcBodySetOrientation(b, q, EBBODYPOSREF_CENTREOFROTATION);
        cubes.push_back(b);
      }
    }
    Steps(150);
    const std::vector<float> state = StateOf(cubes);
    End();
    bSimulationHeldLanes(0);
    bcol::wide512 = has512;
    return state;
  }
  _TBMaterialPair table_[1];
};

// Ten cubes start touching, one on another: the lower ones stop first and the upper ones land on them.
// The stack must come to rest and stand, the top cube within 0.1 of where it started; off the floor's
// centre the floor box's far corners once made the contact point and toppled every stack.
TEST_F(StackScene, ATowerOfTenCratesStands) {
  struct Case {
    const char* what;
    float x, z;
    bool sleeping;
  };
  const Case cases[] = {
      {"at the floor's centre", 0, 0, false},
      {"off the floor's centre", -5.25f, 1.5f, false},
      {"off the centre, falling asleep", 4.5f, -6.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeWorld(c.sleeping);
    Floor();
    _TBBody* cubes[10];
    for (int h = 0; h < 10; h++) cubes[h] = BoxBody(c.x, 0.5f + h, c.z);
    Steps(500);
    EXPECT_NEAR(cubes[9]->position[1], 9.5f, 0.1f) << "the top cube";
    for (int h = 0; h < 10; h++) {
      // Over its own footprint still: the cubes creep a little while the stack settles.
      EXPECT_NEAR(cubes[h]->position[0], c.x, 0.25f) << h;
      EXPECT_NEAR(cubes[h]->position[2], c.z, 0.25f) << h;
      EXPECT_LT(1 - cubes[h]->orientationMatrix[1][1], 1e-3f) << h << ": level";
      EXPECT_LT(fabsf(cubes[h]->velocity[1]), 0.05f) << h << ": at rest";
      if (h) {
        EXPECT_NEAR(cubes[h]->position[1] - cubes[h - 1]->position[1], 1.0f, 0.02f) << h;
      }
    }
    End();
  }
}

// A stack resting on flat ground stays where it stands. The cubes above push the one below a little
// sideways each step (their faces tilt by a hair as the stack settles), at a speed under the world's
// speed floor or just above it; friction stops it, and the step's move made with it must be taken back
// too: the bottom cube of every stack once wandered off diagonally by position alone, 0.14 in 500 steps.
TEST_F(StackScene, AStackRestingOnFlatGroundDoesNotCreep) {
  struct Case {
    int cubes;
    float x, z;
  };
  const Case cases[] = {{1, 0, 0},  {1, -6.75f, -6.75f}, {2, -6.75f, -6.75f},
                        {10, 0, 0}, {10, -6.75f, -6.75f}, {10, 2.25f, 3.75f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cubes << " at " << c.x << ", " << c.z);
    MakeWorld(false);
    Floor();
    _TBBody* cubes[10];
    for (int h = 0; h < c.cubes; h++) cubes[h] = BoxBody(c.x, 0.5f + h, c.z);
    for (int step = 0; step < 500; step++) {
      Steps(1);
      for (int h = 0; h < c.cubes; h++) {
        // The bottom cube stays put; those above it sway by a little more as the stack settles.
        const float reach = h ? 0.03f : 0.01f;
        ASSERT_NEAR(cubes[h]->position[0], c.x, reach) << h << " at step " << step;
        ASSERT_NEAR(cubes[h]->position[2], c.z, reach) << h << " at step " << step;
      }
    }
    EXPECT_NEAR(cubes[c.cubes - 1]->position[1], c.cubes - 0.5f, 0.1f) << "standing";
    End();
  }
}

// A cube resting on a slope: below the friction angle (atan 0.5, 26.6 degrees) static friction holds
// it (it would slide 1.3 m in the second at 15 degrees on ice); well above it, it slides away.
TEST_F(StackScene, ACrateOnASlopeHoldsBelowItsFrictionAngleAndSlidesWellAbove) {
  struct Case {
    float degrees;
    bool slides;
  };
  for (const Case& c : {Case{15, false}, Case{22, false}, Case{45, true}}) {
    SCOPED_TRACE(c.degrees);
    MakeWorld(false);
    float q[4];
    bmVanillaQuatZRotation(q, c.degrees * 3.14159265f / 180);
    _TBBody* slope = Floor(q);
    const float* up = slope->orientationMatrix[1];
    const float* across = slope->orientationMatrix[0];
    // Downhill: the slope's own x axis, turned to point down.
    const float sign = across[1] < 0 ? 1.0f : -1.0f;
    _TBBody* cube = BoxBody(up[0] * 0.501f, up[1] * 0.501f, up[2] * 0.501f);
    bcBodySetOrientation(cube, q, EBBODYPOSREF_CENTREOFROTATION);
    Steps(10);  // settling onto the slope
    const float from[3] = {cube->position[0], cube->position[1], cube->position[2]};
    Steps(50);
    float slid = 0;
    for (int k = 0; k < 3; k++) slid += (cube->position[k] - from[k]) * across[k] * sign;
    if (c.slides) {
      EXPECT_GT(slid, 1.0f) << "it slides";
    } else {
      EXPECT_LT(fabsf(slid), 0.1f) << "held by static friction";
      EXPECT_LT(1 - cube->orientationMatrix[1][1] * up[1] - cube->orientationMatrix[1][0] * up[0], 0.01f)
          << "it stays on its face";
    }
    End();
  }
}

// Under the impulse method a cube sliding down a slope steeper than its friction angle speeds up as
// Coulomb's friction has it, at g (sin a - 0.5 cos a) to within 5%, measured between 0.5 s and 1.5 s
// after it settled. Friction that took a share of the sliding speed away at every answer, whatever the
// load, was a drag: the cube slid at a steady 0.21 to 0.29 m/s down slopes of 30 to 40 degrees.
TEST_F(StackScene, ACrateSlidingUnderImpulsesSpeedsUpAsCoulombFrictionHasIt) {
  for (float degrees : {30.0f, 35.0f, 40.0f}) {
    SCOPED_TRACE(degrees);
    MakeWorld(false, BSIMMETHOD_IMPULSEBASED);
    const float a = degrees * 3.14159265f / 180;
    float q[4];
    bmVanillaQuatZRotation(q, a);
    _TBBody* slope = Floor(q);
    const float* up = slope->orientationMatrix[1];
    // Downhill: gravity's direction along the slope.
    float down[3], len = 0;
    for (int k = 0; k < 3; k++) down[k] = (k == 1 ? -1.0f : 0.0f) + up[1] * up[k], len += down[k] * down[k];
    for (float& d : down) d /= sqrtf(len);
    _TBBody* cube = BoxBody(up[0] * 0.501f, up[1] * 0.501f, up[2] * 0.501f);
    bcBodySetOrientation(cube, q, EBBODYPOSREF_CENTREOFROTATION);
    const auto downhill = [&]() {
      return cube->velocity[0] * down[0] + cube->velocity[1] * down[1] + cube->velocity[2] * down[2];
    };
    Steps(10 + 25);
    const float v1 = downhill();
    Steps(50);
    const float v2 = downhill();
    const float expected = 9.81f * (sinf(a) - 0.5f * cosf(a));
    EXPECT_NEAR((v2 - v1) / (50 * kStep), expected, 0.05f * expected);
    End();
  }
}

// Under the impulse method a cube well below its friction angle holds (under 1 mm over 10 s after
// settling). The penalty friction answered a face's points one after the other, each stopping the
// slide at its point through the cube's whole response there: the first corner's impulse tipped the
// cube, the others answered the tip, and the cube was left sliding by the step's pull of gravity,
// 3.4 cm a second at 10 degrees.
TEST_F(StackScene, ACrateUnderImpulsesHoldsWellBelowItsFrictionAngle) {
  for (float degrees : {10.0f, 15.0f, 20.0f}) {
    SCOPED_TRACE(degrees);
    MakeWorld(false, BSIMMETHOD_IMPULSEBASED);
    float q[4];
    bmVanillaQuatZRotation(q, degrees * 3.14159265f / 180);
    _TBBody* slope = Floor(q);
    const float* up = slope->orientationMatrix[1];
    _TBBody* cube = BoxBody(up[0] * 0.501f, up[1] * 0.501f, up[2] * 0.501f);
    bcBodySetOrientation(cube, q, EBBODYPOSREF_CENTREOFROTATION);
    Steps(10);
    const float from[3] = {cube->position[0], cube->position[1], cube->position[2]};
    Steps(500);
    float moved = 0;
    for (int k = 0; k < 3; k++) moved += (cube->position[k] - from[k]) * (cube->position[k] - from[k]);
    EXPECT_LT(sqrtf(moved), 0.001f);
    End();
  }
}

// A cube on slopes of 10 to 40 degrees at friction 0.5 (friction angle atan 0.5, 26.6 degrees), under
// both methods, measured as the benchmark measures it: from 10 steps after it is let go, it holds below
// the friction angle (under 1 mm over the next 10 s) and above it slides with an acceleration within
// 5% of g (sin a - 0.5 cos a), taken from its speed 0.5 s and 1.5 s into the slide. Under the constraint
// solver a held point's answer took a share of the slide away besides its friction (a drag), the
// friction at a face's points tipped the cube and the passes stopped at the world's speed floor, a
// cube rising off the slope as it landed was held up there and drifted away, and the take-back of
// the step's slide missed what the move kept of the velocity the floor took to rest: the cube crept 1
// to 11 cm a second below the angle and slid at a steady speed above it. Under the impulse method
// the face's friction left the cube the step's pull whenever the floor took the rest of its velocity:
// at 25 degrees it slid at 8 cm a second for ever. Its landing was answered at one corner, which
// tipped it and let it sink on into the slope, and its undamped contacts threw it back up: at 25
// degrees, where friction brakes a slide at only 0.3 m/s^2, it slid 2 cm after settling.
TEST_F(StackScene, ACubeOnASlopeHoldsBelowItsFrictionAngleAndSlidesAsCoulombHasItAbove) {
  enum Expect { kHolds, kSlides };
  struct Case {
    EBSimulationMethodType method;
    float degrees;
    Expect expect;
  };
  const EBSimulationMethodType cs = BSIMMETHOD_CONSTRAINTSOLVER, imp = BSIMMETHOD_IMPULSEBASED;
  const Case cases[] = {
      {cs, 10, kHolds},   {cs, 15, kHolds},   {cs, 20, kHolds},       {cs, 25, kHolds},   {cs, 30, kSlides},
      {cs, 35, kSlides},  {cs, 40, kSlides},  {imp, 10, kHolds},      {imp, 15, kHolds},  {imp, 20, kHolds},
      {imp, 25, kHolds},  {imp, 30, kSlides}, {imp, 35, kSlides}, {imp, 40, kSlides},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.method == cs ? "constraint solver, " : "impulses, ") << c.degrees);
    MakeWorld(false, c.method);
    const float a = c.degrees * 3.14159265f / 180;
    float q[4];
    bmVanillaQuatZRotation(q, a);
    _TBBody* slope = Floor(q);
    const float* up = slope->orientationMatrix[1];
    float down[3], len = 0;
    for (int k = 0; k < 3; k++) down[k] = (k == 1 ? -1.0f : 0.0f) + up[1] * up[k], len += down[k] * down[k];
    for (float& d : down) d /= sqrtf(len);
    _TBBody* cube = BoxBody(up[0] * 0.501f, up[1] * 0.501f, up[2] * 0.501f);
    bcBodySetOrientation(cube, q, EBBODYPOSREF_CENTREOFROTATION);
    const auto along = [&](const float* v) { return v[0] * down[0] + v[1] * down[1] + v[2] * down[2]; };
    Steps(10);
    const float from[3] = {cube->position[0], cube->position[1], cube->position[2]};
    float v1 = 0, v2 = 0;
    for (int i = 1; i <= 500; i++) {
      Steps(1);
      if (i == 25) v1 = along(cube->velocity);
      if (i == 75) v2 = along(cube->velocity);
    }
    const float moved[3] = {cube->position[0] - from[0], cube->position[1] - from[1], cube->position[2] - from[2]};
    const float expected = 9.81f * (sinf(a) - 0.5f * cosf(a));
    switch (c.expect) {
      case kHolds:
        EXPECT_LT(sqrtf(moved[0] * moved[0] + moved[1] * moved[1] + moved[2] * moved[2]), 0.001f);
        break;
      case kSlides:
        EXPECT_NEAR((v2 - v1) / (50 * kStep), expected, 0.05f * expected);
        break;
    }
    End();
  }
}

// Under the impulse method a crate let go just above a floor box lands flat and stays there: it never
// moves away from the floor faster than 2 cm a second nor turns faster than 0.02 radians a second after
// it lands, level or on a slope below the friction angle. The impact was answered at the one corner the
// pair test reports and the first step's contact stood on that corner alone: the crate was tipped
// (0.26 to 0.49 radians a second), sank on into the floor and was thrown back up by its undamped
// contacts at 0.19 to 0.31 m/s.
TEST_F(StackScene, ACrateLandingFlatUnderImpulsesNeitherTipsNorBounces) {
  struct Case {
    float degrees, gap;
  };
  for (const Case& c : {Case{0, 0.001f}, Case{0, 0.01f}, Case{25, 0.001f}, Case{25, 0.01f}}) {
    SCOPED_TRACE(testing::Message() << c.degrees << " degrees, from " << c.gap);
    MakeWorld(false, BSIMMETHOD_IMPULSEBASED);
    float q[4];
    bmVanillaQuatZRotation(q, c.degrees * 3.14159265f / 180);
    _TBBody* floor = Floor(q);
    const float* up = floor->orientationMatrix[1];
    const float h = 0.5f + c.gap;
    _TBBody* cube = BoxBody(up[0] * h, up[1] * h, up[2] * h);
    bcBodySetOrientation(cube, q, EBBODYPOSREF_CENTREOFROTATION);
    float rise = 0, spin = 0;
    for (int step = 0; step < 100; step++) {
      Steps(1);
      const float* v = cube->velocity;
      const float* w = cube->angularVelocity;
      rise = fmaxf(rise, v[0] * up[0] + v[1] * up[1] + v[2] * up[2]);
      spin = fmaxf(spin, sqrtf(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]));
    }
    EXPECT_LT(rise, 0.02f) << "it bounced";
    EXPECT_LT(spin, 0.02f) << "it was tipped";
    End();
  }
}

// Where the world does not hold its contacts, a crate meeting a floor box flat is answered over the
// face it lands on, as a rigid box is: it leaves at the restitution's share of the speed it closed at,
// its slide is taken down by at most the friction coefficient times the impulse that stopped it
// (Coulomb's law), and it is not turned. Answered at the one corner the pair test reports, the impact
// took about a quarter of the closing speed and of the friction due away and set the crate spinning
// at 1.4 radians a second.
TEST_F(StackScene, AFlatImpactUnderImpulsesIsAnsweredOverTheFace) {
  struct Case {
    float restitution, friction, slide, fall;
    float leaves, slidesOn;  // the speeds it should have after the impact
  };
  const Case cases[] = {
      {0, 0.5f, 2, 1, 0, 1.5f},         // friction takes 0.5 x 1 of the slide
      {0.5f, 0.5f, 2, 1, 0.5f, 1.25f},  // the bounce's impulse brakes the slide too: 0.5 x 1.5
      {0, 1, 0.5f, 1, 0, 0},            // a slide within the cone is stopped
      {0, 0, 2, 1, 0, 2},               // no friction
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "restitution " << c.restitution << ", friction " << c.friction);
    MakeWorld(false, BSIMMETHOD_IMPULSEBASED);
    // Each material's coefficients are the square roots of the pair's.
    table_[0] = {sqrtf(c.restitution), sqrtf(c.friction), 0, 0, 0, 0};
    const float none[4] = {0, 0, 0, 1};
    bcSimulationSetGravity(sim_, none);
    Floor();
    _TBBody* cube = BoxBody(0, 0.5f + 0.25f * c.fall * kStep, 0);
    cube->velocity[0] = c.slide, cube->velocity[1] = -c.fall;
    Steps(1);
    EXPECT_NEAR(cube->velocity[1], c.leaves, 0.01f);
    EXPECT_NEAR(cube->velocity[0], c.slidesOn, 0.01f);
    EXPECT_NEAR(cube->velocity[2], 0, 0.01f);
    const float* w = cube->angularVelocity;
    EXPECT_LT(sqrtf(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]), 0.01f) << "turned";
    End();
  }
}

// A tower of ten stays level as it stands on: each cube's bottom face lies flat on the one below to
// within the push-out slop at either edge (its up axis leans by less than 2 x 0.005 over the unit
// width), and no cube wanders off its footprint. A face corner raised off the cube below by more than
// the slop once still carried its share of the load, holding its edge up: every other cube of a tower
// came to lean on one edge, by more each hundred steps, and the tower crept and grew taller.
TEST_F(StackScene, ATowerOfTenStaysLevel) {
  const float places[][2] = {{0, 0}, {4.5f, -6.0f}, {-6.75f, -6.75f}, {7.5f, 7.5f}};
  for (const auto& at : places) {
    SCOPED_TRACE(testing::Message() << at[0] << ", " << at[1]);
    MakeWorld(false);
    Floor();
    _TBBody* cubes[10];
    for (int h = 0; h < 10; h++) cubes[h] = BoxBody(at[0], 0.5f + h, at[1]);
    float lean = 0, wander = 0;
    for (int step = 0; step < 500; step++) {
      Steps(1);
      for (int h = 0; h < 10; h++) {
        const float* up = cubes[h]->orientationMatrix[1];
        // Once the landing has settled.
        if (step >= 100) lean = fmaxf(lean, sqrtf(up[0] * up[0] + up[2] * up[2]));
        wander = fmaxf(wander, fmaxf(fabsf(cubes[h]->position[0] - at[0]), fabsf(cubes[h]->position[2] - at[1])));
      }
    }
    EXPECT_LT(lean, 0.01f) << "every cube flat on the one below";
    EXPECT_LT(wander, 0.01f) << "every cube over its footprint";
    EXPECT_NEAR(cubes[9]->position[1], 9.5f, 0.05f) << "the top cube";
    End();
  }
}

// Towers side by side stand as one alone does. The contact passes take the rings of towers standing
// apart together, four at a time; the towers differ in mass and in the turn of their cubes about the
// vertical, so that a ring taking another's bodies, masses or points would tip or shift its tower.
TEST_F(StackScene, TowersSideBySideEachStayLevel) {
  constexpr int kTowers = 8, kHigh = 6;
  const float masses[kTowers] = {1, 8, 0.25f, 4, 1, 16, 0.5f, 2};
  table_[0] = {0, 0.70710678f, 0, 0, 0, 0};
  sim_ = bcSimulationCreate(nullptr, 8 * kTowers * kHigh, BSIMCREATE_NOAUTODISABLE, table_, 1, 0,
                            kTowers * kHigh + 1, nullptr, 64, 16);
  bcSimulationSetMethod(sim_, BSIMMETHOD_CONSTRAINTSOLVER, 1, 1, kStep, kStep);
  const float g[4] = {0, -9.81f, 0, 1};
  bcSimulationSetGravity(sim_, g);
  Floor();
  _TBBody* cubes[kTowers][kHigh];
  float at[kTowers][2];
  for (int t = 0; t < kTowers; t++) {
    at[t][0] = -5.25f + 1.5f * (float)(t % 4) * 2, at[t][1] = t < 4 ? -3.0f : 3.0f;
    float q[4];
    bmVanillaQuatYRotation(q, 0.2f * (float)t);
    for (int h = 0; h < kHigh; h++) {
      cubes[t][h] = BoxBody(at[t][0], 0.5f + h, at[t][1], 0.5f, masses[t]);
      bcBodySetOrientation(cubes[t][h], q, EBBODYPOSREF_CENTREOFROTATION);
    }
  }
  float lean[kTowers] = {}, wander[kTowers] = {};
  for (int step = 0; step < 300; step++) {
    Steps(1);
    for (int t = 0; t < kTowers; t++)
      for (int h = 0; h < kHigh; h++) {
        const float* up = cubes[t][h]->orientationMatrix[1];
        if (step >= 100) lean[t] = fmaxf(lean[t], sqrtf(up[0] * up[0] + up[2] * up[2]));
        const float* p = cubes[t][h]->position;
        wander[t] = fmaxf(wander[t], fmaxf(fabsf(p[0] - at[t][0]), fabsf(p[2] - at[t][1])));
      }
  }
  for (int t = 0; t < kTowers; t++) {
    SCOPED_TRACE(t);
    EXPECT_LT(lean[t], 0.01f) << "every cube flat on the one below";
    EXPECT_LT(wander[t], 0.01f) << "every cube over its footprint";
    EXPECT_NEAR(cubes[t][kHigh - 1]->position[1], kHigh - 0.5f, 0.05f) << "the top cube";
    EXPECT_LT(fabsf(cubes[t][kHigh - 1]->velocity[1]), 0.05f) << "at rest";
  }
  End();
}

// Where the CPU runs AVX the contact passes answer eight rings of one make at a time, else four; both
// must give the same bits, the eight in AVX and (where the CPU has it) in the AVX-512 copy. Thirteen
// towers of differing masses and turns, so that a level's rings go eight, four and one together (or
// four, four, four and one), stepped from the same start each way.
TEST_F(StackScene, RingsAnsweredEightOrFourAtATimeGiveTheSameBits) {
  if (bSimulationHeldLanes(8) != 8) GTEST_SKIP() << "the CPU does not run AVX";
  const bool has512 = bcol::wide512;
  const std::vector<float> eight = TowersInLanes(13, 8, false), eight512 = TowersInLanes(13, 8, has512),
                           four = TowersInLanes(13, 4, false);
  ExpectSameBits(eight, four);
  ExpectSameBits(eight512, four);
}

// Where the CPU runs the AVX-512 copies the passes answer sixteen rings of one make at a time, and what
// is left of a level's rings eight and four at a time: the same bits as eight or four at a time.
// Twenty-nine towers, so that a level's rings go sixteen, eight, four and one together.
TEST_F(StackScene, RingsAnsweredSixteenAtATimeGiveTheSameBits) {
  if (!bcol::wide512 || bSimulationHeldLanes(16) != 16) GTEST_SKIP() << "the CPU does not run the AVX-512 copies";
  const std::vector<float> sixteen = TowersInLanes(29, 16, true), eight = TowersInLanes(29, 8, true),
                           four = TowersInLanes(29, 4, false);
  ExpectSameBits(sixteen, four);
  ExpectSameBits(eight, four);
}

// The passes' units are kept from one step to the next where the rings are of the same makes over the
// same moving bodies, in the same order (towers at rest): units kept where the rings had changed would
// answer rings of one level together that share a body, or leave rings out. Two worlds of thirty crates
// each (six towers of five, five of six: as many rings, standing otherwise), each stepped alone and then
// the two in turns on one thread, so that each step's rings differ from the last step's: each world
// must end with the bits it has stepped alone. The crates land on each other first, so the rings change
// from step to step before they rest.
TEST_F(StackScene, UnitsKeptFromTheLastStepGiveTheBitsOfUnitsMadeAfresh) {
  table_[0] = {0, 0.70710678f, 0, 0, 0, 0};
  struct World {
    _TBSimulation* sim;
    std::vector<_TBBody*> cubes;
  };
  auto make = [this](int towers, int high) {
    MakeCratesWorld(towers * high);
    World w{sim_, {}};
    for (int t = 0; t < towers; t++)
      for (int h = 0; h < high; h++)
        w.cubes.push_back(BoxBody(-7.5f + 2.5f * (float)t, 0.5f + 1.02f * (float)h, 0, 0.5f, 1.0f + (float)(t % 3)));
    sim_ = nullptr;
    return w;
  };
  auto end = [this](World& w) {
    sim_ = w.sim;
    End();
  };
  constexpr int kSteps = 120;
  std::vector<float> alone[2];
  for (int i = 0; i < 2; i++) {
    World w = i ? make(5, 6) : make(6, 5);
    for (int s = 0; s < kSteps; s++) bcSimulationStep(w.sim, kStep, -1, 8, 0);
    alone[i] = StateOf(w.cubes);
    end(w);
  }
  World worlds[2] = {make(6, 5), make(5, 6)};
  for (int s = 0; s < kSteps; s++)
    for (World& w : worlds) bcSimulationStep(w.sim, kStep, -1, 8, 0);
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(i);
    ExpectSameBits(StateOf(worlds[i].cubes), alone[i]);
  }
  for (World& w : worlds) end(w);
}

// The held passes of a step start from no impulse, no tangent and no handled mark on any slot, whatever
// the contacts kept: the gathering of the rings makes each slot ready as its walk reaches it, and a
// ring's points in later slots with the ring. Towers of differing turns, stepped until they rest, then
// one more run of the contact checks from the same state, once as the step left the contacts and once
// with every slot up to the highest in use carrying stale impulses, tangents and handled marks: the
// bodies must end the same to the bit.
TEST_F(StackScene, TheHeldPassesStartFromNothingTheContactsKept) {
  constexpr int kTowers = 6, kHigh = 4;
  table_[0] = {0, 0.70710678f, 0, 0, 0, 0};
  auto run = [&](bool stale) {
    MakeCratesWorld(kTowers * kHigh);
    std::vector<_TBBody*> cubes;
    for (int t = 0; t < kTowers; t++) {
      float q[4];
      bmVanillaQuatYRotation(q, 0.25f * (float)t);
      for (int h = 0; h < kHigh; h++) {
        _TBBody* b = BoxBody(-5.0f + 2.0f * (float)t, 0.5f + 1.01f * (float)h, 0, 0.5f, 1.0f + (float)(t % 3));
        bcBodySetOrientation(b, q, EBBODYPOSREF_CENTREOFROTATION);
        cubes.push_back(b);
      }
    }
    Steps(60);
    if (stale)
      for (int s = 0; s <= sim_->maxContactIndex; s++) {
        _TBSimulationContact& c = sim_->contact[s];
        c.lastConstraintImpulse = 3.0f, c.lastConstraintFrictionImpulse = 2.0f;
        c.tangent[0] = c.tangent[1] = c.tangent[2] = 0.5f;
        c.flags |= BSIMCONTACT_HANDLED;
      }
    bCheckContacts(sim_, kStep);
    const std::vector<float> state = StateOf(cubes);
    End();
    return state;
  };
  const std::vector<float> kept = run(false), stale = run(true);
  ExpectSameBits(kept, stale);
}

// The force level eliminates the matrices of groups of one size together, one to a vector lane, and
// finishes the groups in the order it set them up; that must give the bits of solving each group
// alone. Towers of five and of four (two sizes of matrix), of differing masses and turns, each crate
// let go a little above the one below (so that each lands on it), and lone crates (too few rows to go
// together) between them in the contact order; in the widest vector instructions, in AVX without the
// AVX-512 copies, and in the base ones.
TEST_F(StackScene, GroupsEliminatedTogetherGiveTheBitsOfGroupsSolvedAlone) {
  constexpr int kTowers = 19;
  table_[0] = {0, 0.70710678f, 0, 0, 0, 0};
  // together: the groups of one size eliminated together; form 0: the widest the CPU has, 1: the base
  // vector instructions only, 2: AVX and AVX2 without the AVX-512 copies.
  const bool has512 = bcol::wide512;
  auto run = [&](int together, int form) {
    const int before = bcConstraintSetGroupsTogether(together);
    const bool wide = bConstraintRowsWide;
    if (form == 1) bConstraintRowsWide = false, bcSetEliminationBaseVectors(1);
    if (form == 2) bcol::wide512 = false;
    MakeCratesWorld(kTowers * 5);
    std::vector<_TBBody*> cubes;
    for (int t = 0; t < kTowers; t++) {
      float q[4];
      bmVanillaQuatYRotation(q, 0.3f * (float)t);
      const int high = t % 6 == 5 ? 1 : t % 3 == 0 ? 4 : 5;
      for (int h = 0; h < high; h++) {
        _TBBody* b = BoxBody(-7.5f + 2.5f * (float)(t % 7), 0.5f + 1.02f * (float)h, -3.0f + 2.5f * (float)(t / 7),
                             0.5f, 0.5f + (float)(t % 5));
        bcBodySetOrientation(b, q, EBBODYPOSREF_CENTREOFROTATION);
        cubes.push_back(b);
      }
    }
    Steps(120);
    const std::vector<float> state = StateOf(cubes);
    End();
    bConstraintRowsWide = wide, bcSetEliminationBaseVectors(0), bcol::wide512 = has512;
    bcConstraintSetGroupsTogether(before);
    return state;
  };
  const std::vector<float> alone = run(0, 0);
  for (int form : {0, 1, 2}) {
    SCOPED_TRACE(form == 1 ? "base vector instructions" : form == 2 ? "without AVX-512" : "the widest the CPU has");
    ExpectSameBits(run(1, form), alone);
  }
}

// The gathering writes a held ring's sides in place (PutSidesOf) rather than copying SidesOf's whole:
// every field must come out as SidesOf forms it, whichever bodies take part, yield, turn or rest, and
// whatever the ring's record held before.
TEST_F(StackScene, HeldSidesWrittenInPlaceAreTheSidesFormedWhole) {
  MakeWorld(false);
  _TBBody* floor = Floor();
  _TBBody* crate = BoxBody(0, 0.5f, 0, 0.5f, 2.0f);
  _TBBody* flat = BoxBody(2, 0.5f, 0, 0.5f, 3.0f, BBODYFLAG_NOROTATION);
  _TBBody* driven = BoxBody(4, 0.5f, 0, 0.5f, 1.0f, BBODYFLAG_KINEMATIC);
  _TBBody* resting = BoxBody(6, 0.5f, 0, 0.5f, 1.0f);
  resting->state |= BBODYSTATE_DISABLED;
  _TBCollisionBox small;
  memset(&small, 0, sizeof(small));
  small.position[3] = 1, small.orientation[3] = 1;
  small.halfSize[0] = small.halfSize[1] = small.halfSize[2] = 0.25f, small.halfSize[3] = 1;
  _TBBody* loose = Body(Geom(EBBODY_BOX, small, 0.5f));  // in no world: no speed floor
  auto bits = [](float f) {
    uint32_t u;
    memcpy(&u, &f, sizeof(u));
    return u;
  };
  struct Case {
    const char* name;
    _TBBody *t1, *t2, *y1, *y2;
  };
  const Case cases[] = {
      {"a crate on the floor", crate, floor, crate, nullptr},
      {"two crates, both yielding", crate, flat, crate, flat},
      {"yielding sides swapped against the bodies that act", crate, flat, flat, crate},
      {"a driven body and a resting one", driven, resting, nullptr, resting},
      {"a body in no world against none", loose, nullptr, loose, nullptr},
      {"no bodies", nullptr, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBHeldPair pair = {c.t1, c.t2, c.y1, c.y2, c.t1 == crate, c.t2 == flat, 0.25f, 0.5f};
    const bheld::Sides whole = bheld::SidesOf(&pair);
    bheld::Sides put;
    memset(&put, 0xA5, sizeof(put));
    bheld::PutSidesOf(put, &pair);
    const bheld::Side* sides[][2] = {
        {&whole.t1, &put.t1}, {&whole.t2, &put.t2}, {&whole.y1, &put.y1}, {&whole.y2, &put.y2}};
    for (const auto& s : sides) {
      EXPECT_EQ(s[1]->body, s[0]->body);
      EXPECT_EQ(bits(s[1]->massInverse), bits(s[0]->massInverse));
      EXPECT_EQ(s[1]->rotates, s[0]->rotates);
      EXPECT_EQ(s[1]->moves, s[0]->moves);
      EXPECT_EQ(s[1]->floored, s[0]->floored);
      EXPECT_EQ(bits(s[1]->minSpeed), bits(s[0]->minSpeed));
      EXPECT_EQ(bits(s[1]->minSpeedBelow), bits(s[0]->minSpeedBelow));
    }
    EXPECT_EQ(put.m1, whole.m1);
    EXPECT_EQ(put.m2, whole.m2);
    EXPECT_EQ(bits(put.restitution), bits(whole.restitution));
    EXPECT_EQ(bits(put.friction), bits(whole.friction));
  }
  bcBodyDelete(loose, 0);
  End();
}

// The box-against-box test takes the contact point at the deepest corner of the box whose face is
// crossed; for a small crate on a wide floor box that corner lay at the floor's far end. The point lies
// within the crate's footprint, on the floor's top, wherever the crate stands.
TEST_F(StackScene, ACrateOnAWideFloorBoxTouchesWithinItsFootprint) {
  _TBCollisionBox floor, crate;
  memset(&floor, 0, sizeof(floor));
  memset(&crate, 0, sizeof(crate));
  floor.position[1] = -0.5f, floor.position[3] = 1, floor.orientation[3] = 1;
  floor.halfSize[0] = floor.halfSize[2] = 10, floor.halfSize[1] = 0.5f, floor.halfSize[3] = 1;
  crate.orientation[3] = 1, crate.position[3] = 1;
  crate.halfSize[0] = crate.halfSize[1] = crate.halfSize[2] = 0.5f, crate.halfSize[3] = 1;
  const float places[][2] = {{0, 0}, {-5.25f, 1.5f}, {9, -9}};
  for (int order = 0; order < 2; order++)
    for (const auto& at : places) {
      SCOPED_TRACE(order ? "floor first" : "crate first");
      crate.position[0] = at[0], crate.position[1] = 0.49f, crate.position[2] = at[1];
      _TBCollision r;
      memset(&r, 0, sizeof(r));
      const int n = order ? bcCollide(EBBODY_BOX, &floor, EBBODY_BOX, &crate, nullptr, nullptr, nullptr, 0x16, &r, 1)
                          : bcCollide(EBBODY_BOX, &crate, EBBODY_BOX, &floor, nullptr, nullptr, nullptr, 0x16, &r, 1);
      ASSERT_EQ(n, 1);
      EXPECT_NEAR(r.penetration, 0.01f, 1e-5f);
      EXPECT_LE(fabsf(r.impact[0] - at[0]), 0.5f + 1e-5f) << at[0];
      EXPECT_LE(fabsf(r.impact[2] - at[1]), 0.5f + 1e-5f) << at[1];
      EXPECT_GE(r.impact[1], -0.01f - 1e-5f);
      EXPECT_LE(r.impact[1], 0.0f + 1e-5f);
    }
}

}  // namespace
