// Target markers: a list without points, the two counter-rotating passes through an alpha mask, the
// flashing colour cycle, a point hiding while its button is active, the spin across a whole turn, and
// the bounds fitted about the points when the list is culled by them.
#include <math.h>

#include <functional>

#include "../BurstEffects/burst_support.h"
#include "Effects/CFxTargetPointList.h"
#include "LevelObjects/CPropInteractiveObject.h"
#include "qexp_InteractiveButton.h"
#include "qexp_TargetPointEffect.h"
#include "qexp_TargetPointListEffect.h"

namespace {

// Builds a marker list and its points for the tests below. Order matters: make the list, add its
// points, then have the test run the list's PostLoadFixup, which List leaves undone because the
// points don't exist yet. Tests that only look at a single point's Update may leave that fixup
// out.
class Targets : public bursttest::BurstTest {
 protected:
  CFxTargetPointList* List(const std::function<void(CECTargetPointListEffect&)>& tune = {}) {
    const float at[3] = {0.0f, 2.0f, 500.0f};
    CFxTargetPointList* l = Add(new ("File", 0, 0x1001) CFxTargetPointList(), "targets", at);
    CECTargetPointListEffect* t = Tune<CECTargetPointListEffect>(l);
    if (tune) tune(*t);
    return l;
  }
  // Unlike List, this runs the point's own fixup before returning, so settings have to go in
  // through tune; whatever a test sets on the returned point comes after that fixup.
  CFxTargetPoint* Point(CFxTargetPointList* list, float x, const std::function<void(CECTargetPointEffect&)>& tune = {}) {
    const float at[3] = {x, 2.0f, 500.0f};
    CFxTargetPoint* p = Add(new ("File", 0, 0x1001) CFxTargetPoint(), "point", at, list);
    CECTargetPointEffect* t = new ("File", 0, 0x1001) CECTargetPointEffect();
    t->InitEntityClass();
    // Tuned after InitEntityClass, so the test's values are the ones left standing when the fixup
    // runs.
    if (tune) tune(*t);
    p->entityClass = t;
    p->PostLoadFixup(world, fFirstFixupPassNumber);
    return p;
  }
};

}  // namespace

TEST_F(Targets, AListWithoutPointsDrawsNothingAndKeepsNoArray) {
  CFxTargetPointList* l = List();
  // A node of another type handed to the list must not be counted: the count stays 0 and the array
  // null, and drawing has to cope with that null array.
  Add(new ("File", 0, 0x1001) CFWorldNodeRefPoint(), "not a point", nullptr, l);
  l->PostLoadFixup(world, fFirstFixupPassNumber);
  EXPECT_EQ(l->m_nNumPoints, 0);
  EXPECT_EQ(l->m_apxTargetPoints, nullptr);
  EXPECT_TRUE(Drawn([&] { l->Render_Foreground(nullptr); }).empty());
}

TEST_F(Targets, ASecondInverseModeDrawsTheSquaresAgainTurnedTheOtherWay) {
  const struct {
    EPSEAlphaBlendMode second;
    size_t passes;
  } rows[] = {{EPSEALPHABLENDMODE_NONE, 1}, {EPSEALPHABLENDMODE_INVERSEADDITIVE, 2}};
  for (const auto& r : rows) {
    SCOPED_TRACE((int)r.second);
    CFxTargetPointList* l = List([&](CECTargetPointListEffect& t) { t.alphaBlendMode2 = r.second; });
    CFxTargetPoint* a = Point(l, -100.0f);
    Point(l, 100.0f);
    l->PostLoadFixup(world, fFirstFixupPassNumber);
    ASSERT_EQ(l->m_nNumPoints, 2);
    // A square looks the same after each quarter turn, so at angle 0 or an eighth of a turn both
    // passes would coincide. At a sixteenth, 22.5 degrees, the corners of the two passes lie 45
    // degrees apart, as far as they can get.
    a->m_fAngle = 0.0625f;  // a sixteenth of a turn
    const std::vector<qftest::StreamPrim> p = Drawn([&] { l->Render_Foreground(nullptr); });
    ASSERT_EQ(p.size(), r.passes);
    for (const qftest::StreamPrim& s : p) {
      // Four corners for each square and two vertices to join them: 4 + 2 + 4 = 10.
      ASSERT_EQ(s.verts.size(), 6u * 2 - 2) << "two squares joined by degenerate vertices";
      EXPECT_EQ(s.op, 0x98);
    }
    if (r.passes == 2) {
      // Turned the other way the square is its mirror image about the point's vertical, and not itself.
      const float cx = a->transform->position[0];
      int mirrored = 0, same = 0;
      // Compares the first square of each pass, every corner with every corner, since turning the
      // other way may change the order in which they come. Mirrored corners have offsets from cx
      // that cancel: with cx at -100, x -90 pairs with x -110 at the same y. Each corner has one
      // such partner, hence 4.
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
          const qftest::StreamVertex &u = p[0].verts[(size_t)i], &v = p[1].verts[(size_t)j];
          mirrored += fabsf((u.x - cx) + (v.x - cx)) < 1e-2f && fabsf(u.y - v.y) < 1e-2f;
          same += fabsf(u.x - v.x) < 1e-2f && fabsf(u.y - v.y) < 1e-2f;
        }
      EXPECT_EQ(mirrored, 4);
      EXPECT_EQ(same, 0);
    }
  }
}

TEST_F(Targets, FlashingColoursAlternateEachFadeTime) {
  CFxTargetPointList* l = List();
  CFxTargetPoint* p = Point(l, 0.0f, [](CECTargetPointEffect& t) {
    t.colourFadeTime = 1.0f;
    t.flashColours = 1;
    t.colour1 = TFColour{200, 0, 0, 127};
    t.colour2 = TFColour{0, 0, 200, 127};
    t.size = 10.0f, t.size2 = 30.0f;
  });
  // With a fade time of 1 s the first colour and size hold from 0 to 1 s, the second from 1 to 2
  // s, and so on. The samples fall in the middle of each stretch, where rounding in the summed
  // time can't tip them into the next.
  const struct {
    float at;  // seconds
    int red;
    float size;
  } rows[] = {{0.5f, 200, 10.0f}, {1.5f, 0, 30.0f}, {2.5f, 200, 10.0f}, {3.5f, 0, 30.0f}};
  CFSystem::deltaTSeconds = 0.5f;
  p->Update();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.at);
    EXPECT_NEAR(p->m_fTimeRunningSeconds, r.at, 1e-4f);
    EXPECT_EQ(p->m_xColour.r, r.red);
    EXPECT_EQ(p->m_fSize, r.size);
    // Two steps of half a second reach the next row's time.
    p->Update(), p->Update();
  }
}

TEST_F(Targets, APointOnAnActiveButtonHidesAndComesBack) {
  CFxTargetPointList* l = List();
  CPropInteractiveButton* button = Add(new ("File", 0, 0x1001) CPropInteractiveButton(), "button");
  button->entityClass = new ("File", 0, 0x1001) CIECInteractiveButton();
  CFxTargetPoint* p = Point(l, 0.0f);
  // The point's own fixup has already run inside Point, before this attachment existed, so the
  // parent pointer checked below has to come from a later call. Keep the attachment ahead of the
  // list's fixup.
  p->MakeAttachment(button, 0, FATTACHFLAG_POSITION, nullptr);
  l->PostLoadFixup(world, fFirstFixupPassNumber);
  ASSERT_EQ(p->m_pxAttachParentInteractiveButton, button);
  EXPECT_EQ(p->m_pxAttachParentReactiveObject, nullptr);
  p->Update();
  EXPECT_TRUE(p->nodeFlags.visible);
  button->m_xFlags.boActive = 1;
  p->Update();
  EXPECT_FALSE(p->nodeFlags.visible) << "pressed: its marker is gone";
  EXPECT_TRUE(Drawn([&] { l->Render_Foreground(nullptr); }).empty());
  // Hiding isn't final: Update works out the visibility afresh from the parent's state.
  button->m_xFlags.boActive = 0;
  p->Update();
  EXPECT_TRUE(p->nodeFlags.visible);
  // The button is inactive again here, so only its own visibility can hide the point.
  button->nodeFlags.visible = 0;
  p->Update();
  EXPECT_FALSE(p->nodeFlags.visible) << "a hidden parent hides it too";
}

TEST_F(Targets, TheSpinCrossesAWholeTurnWithoutAJump) {
  CFxTargetPointList* l = List();
  CFxTargetPoint* p = Point(l, 0.0f, [](CECTargetPointEffect& t) { t.spinSpeed = 0.6f; });
  l->PostLoadFixup(world, fFirstFixupPassNumber);
  CFSystem::deltaTSeconds = 1.0f / 30.0f;  // a fiftieth of a turn
  // The same corner each time, the first vertex drawn, so the distance between two calls is how
  // far that corner swung.
  auto corner = [&] { return Drawn([&] { l->Render_Foreground(nullptr); })[0].verts[0]; };
  // Two updates of 0.6 / 30 = 0.02 take the angle from 0.97 to 0.99, then over the whole turn to
  // 0.01. Wrapping to 0 instead would halve the second step.
  p->m_fAngle = 0.97f;
  const qftest::StreamVertex a = corner();
  p->Update();
  const qftest::StreamVertex b = corner();
  p->Update();
  EXPECT_NEAR(p->m_fAngle, 0.01f, 1e-4f) << "within one turn";
  const qftest::StreamVertex c = corner();
  // The step across the turn is the same as the step before it.
  EXPECT_NEAR(hypotf(c.x - b.x, c.y - b.y), hypotf(b.x - a.x, b.y - a.y), 0.05f);
  // Without this a square that never turned would pass too, both steps being 0.
  EXPECT_GT(hypotf(b.x - a.x, b.y - a.y), 1.0f);
}

TEST_F(Targets, WithVisibilityTestingTheListCentresItselfOnItsPointsAndBoundsThem) {
  CFxTargetPointList* l = List([](CECTargetPointListEffect& t) { t.doVisibilityTesting = 1; });
  // Spheres of max(size, size2): 50 about x -100 and 80 about x 100, both at y 2 and z 500.
  Point(l, -100.0f);
  CFxTargetPoint* b = Point(l, 100.0f, [](CECTargetPointEffect& t) { t.size = 20.0f, t.size2 = 80.0f; });
  l->PostLoadFixup(world, fFirstFixupPassNumber);
  ASSERT_EQ(l->m_nNumPoints, 2);
  EXPECT_TRUE(l->pollFlags.testVisibility);
  // In x the spheres reach from -100 - 50 = -150 to 100 + 80 = 180: centre 15, half 165. With the
  // second point raised to y 102, y runs from 2 - 50 = -48 to 102 + 80 = 182: centre 67, half 115.
  const struct {
    const char* when;
    float centre[3], half[3];
  } rows[] = {{"as placed", {15.0f, 2.0f, 500.0f}, {165.0f, 80.0f, 80.0f}},
              {"a point moved up by 100", {15.0f, 67.0f, 500.0f}, {165.0f, 115.0f, 80.0f}}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.when);
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(l->transform->position[k], r.centre[k]) << k;
      // The bounds are relative to the list's position, which is their centre, so they come out
      // symmetric.
      EXPECT_FLOAT_EQ(l->bounds.min[k], -r.half[k]) << k;
      EXPECT_FLOAT_EQ(l->bounds.max[k], r.half[k]) << k;
    }
    EXPECT_FLOAT_EQ(l->boundingRadius, sqrtf(r.half[0] * r.half[0] + r.half[1] * r.half[1] + r.half[2] * r.half[2]));
    // The x centre stays 15 in the second row, so moving the list must not carry its points along.
    b->transform->position[1] += 100.0f;
    l->Update();  // the bounds follow the points each update
  }

  CFxTargetPointList* plain = List();
  // Off to one side on purpose: a list that centred itself would end up at x 300.
  Point(plain, 300.0f);
  plain->PostLoadFixup(world, fFirstFixupPassNumber);
  EXPECT_FALSE(plain->pollFlags.testVisibility);
  EXPECT_FLOAT_EQ(plain->transform->position[0], 0.0f) << "without it the list stays where it stands";
}
