// The front end's pulsing background overlay and its swaying, squashing bubbles.
#include <string>

#include "FrontEnd/CFullFrontEndBubbleParticle.h"
#include "FrontEnd/CFullFrontEndOverlay.h"
#include "bMaths/scalar.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "menu_support.h"
#include "qexp_FullFrontEndOverlay.h"

using namespace menutest;

namespace {

// Runs the overlay's alpha pulse and the bubbles' shaping frame by frame and checks the range of
// the results. The overlays are built by hand with their entity class, fixed up and then updated
// in step. The bubble test makes its arrays through Update, then calls ShapeSprite directly with a
// frame time it sets itself.
class Background : public MenuTest {
 protected:
  // The node points at the entity class, so a reference is taken for it. PostLoadFixup is left to
  // the caller, who can first change the class through o_class.
  CFullFrontEndOverlay* NewOverlay(const char* name, CECFullFrontEndOverlay** o_class = nullptr) {
    CFullFrontEndOverlay* o = Add(new ("File", 0, 0x1001) CFullFrontEndOverlay(), name);
    o->InitNode();
    o->InitPropertiesFromTransform();
    CECFullFrontEndOverlay* c = new ("File", 0, 0x1001) CECFullFrontEndOverlay();
    c->InitEntityClass();
    c->AddRef();
    o->entityClass = c;
    if (o_class) *o_class = c;
    return o;
  }
};

TEST_F(Background, TheOverlayStaysWithin10And70AndEachHasItsOwnPhase) {
  // A fixed seed gives the two overlays the same pair of phases on every run.
  bmVanillaSRand(7);
  SetRate(50);
  CFullFrontEndOverlay* a = NewOverlay("a");
  CFullFrontEndOverlay* b = NewOverlay("b");
  a->PostLoadFixup(world, 0);
  b->PostLoadFixup(world, 0);
  EXPECT_NE(a->m_fadeTimer, b->m_fadeTimer);
  int low = 1000, high = -1, differing = 0;
  for (int f = 0; f < 500; ++f) {
    a->Update();
    b->Update();
    for (const CFullFrontEndOverlay* o : {a, b}) {
      low = o->m_alphaValue < low ? o->m_alphaValue : low;
      high = o->m_alphaValue > high ? o->m_alphaValue : high;
    }
    differing += a->m_alphaValue != b->m_alphaValue;
  }
  // Both limits must be reached exactly, not merely respected. The starting values of 1000 and -1
  // lie outside the range, so the first reading replaces them.
  EXPECT_EQ(low, 10);
  EXPECT_EQ(high, 70);
  EXPECT_GT(differing, 100);
}

TEST_F(Background, AZeroFadeTimeHoldsTheUpperAlphaInsteadOfDividingByZero) {
  CECFullFrontEndOverlay* c = nullptr;
  CFullFrontEndOverlay* o = NewOverlay("o", &c);
  // Changed before PostLoadFixup, so the fixup and the updates both meet the zero.
  c->fadeTime = 0.0f;
  o->PostLoadFixup(world, 0);
  for (int f = 0; f < 5; ++f) {
    o->Update();
    EXPECT_GE(o->m_alphaValue, 10);
    EXPECT_LE(o->m_alphaValue, 70);
  }
}

}  // namespace

namespace {

/// The bubbles with their per-sprite shaping open to the test.
class OpenBubbles : public CFullFrontEndBubbleParticle {
 public:
  using CFullFrontEndBubbleParticle::ShapeSprite;
};

}  // namespace

TEST_F(Background, BubblesSquashWithinTheirLimitsAndSwayOnceASecond) {
  const struct {
    int particles;
  } rows[] = {{0}, {3}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.particles);
    OpenBubbles* b = Add(new ("File", 0, 0x1001) OpenBubbles(), ("bubbles " + std::to_string(r.particles)).c_str());
    // The count has to be set before the first Update, which sizes the arrays by it. A count of 0
    // leaves the value array null.
    b->noofParticles = r.particles;
    b->Update();
    b->Update();  // made once, on the first update
    EXPECT_EQ(b->m_nArrayEntries, r.particles);
    EXPECT_EQ(b->m_valueArray != nullptr, r.particles > 0);
    _TFParticle p = {};
    float centre[3], scale = 1.0f;
    // A sprite outside the arrays is left as the particle system drew it.
    centre[0] = 5.0f, scale = 1.0f;
    // The index equal to the count is the first one outside. With no particles that is index 0, so
    // the null array must not be read.
    b->ShapeSprite(r.particles, &p, centre, &scale);
    EXPECT_EQ(centre[0], 5.0f);
    EXPECT_EQ(scale, 1.0f);
    if (!r.particles) continue;
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    float low = 1.0f, high = -1.0f;
    int flips = 0, rising = b->m_fadeUpArray[1];
    // 1200 frames of a sixtieth are 20 seconds. ShapeSprite changes centre and scale in place, so
    // both are reset before each call, or the offsets would add up.
    for (int f = 1; f <= 1200; ++f) {
      centre[0] = 0.0f, scale = 1.0f;
      b->ShapeSprite(1, &p, centre, &scale);
      const float squash = scale - 1.0f;
      low = squash < low ? squash : low, high = squash > high ? squash : high;
      flips += b->m_fadeUpArray[1] != rising, rising = b->m_fadeUpArray[1];
      // Whole seconds of frame time bring the sway back to its start.
      if (f % 60 == 0) { EXPECT_NEAR(centre[0], 0.0f, 0.05f) << f; }
      // A quarter of a second is the crest of the sway: frame 15 is 0.25 s, where a sine of height
      // 10 reaches 10.
      if (f % 60 == 15) { EXPECT_NEAR(centre[0], 10.0f, 0.05f) << f; }
    }
    EXPECT_GE(low, -0.15f);
    EXPECT_LE(high, 0.15f);
    EXPECT_FLOAT_EQ(high, 0.15f);
    // The squash has to turn round at least twice, so it swings to and fro instead of stopping at
    // a limit.
    EXPECT_GE(flips, 2);
    // The other sprites keep their own state.
    EXPECT_EQ(b->m_valueArray[0], 0.0f);
  }
}
