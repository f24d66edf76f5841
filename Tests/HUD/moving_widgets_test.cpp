// The HUD widgets that move: the counter's row of copies (layout, lighting, bobbing, bubbles), the
// Z-pickup bubble, the target pointer's placement and flip, floating texts and the message manager
// that hands them out, and the pulsing, animated, alpha-tested and inert overlay kinds.
#include <math.h>

#include "Cameras/CCameraBaseNode.h"
#include "Cameras/CCameraManager.h"
#include "qexp_VariableZPickupHUDOverlay.h"
#include "qexp_VariableCounterOverlay.h"
#include "qexp_TargetPointerOverlay.h"
#include "qexp_FloatingTextOverlay.h"
#include "qexp_PulsingOverlay.h"
#include "qexp_PulsingStringOverlay.h"
#include "FrontEnd/CAnimatedTextureOverlay.h"
#include "FrontEnd/CMessageManager.h"
#include "FrontEnd/COverlayFloatingText.h"
#include "FrontEnd/COverlayInfoText.h"
#include "FrontEnd/COverlayTargetPointer.h"
#include "FrontEnd/COverlayVariableCounter.h"
#include "FrontEnd/COverlayVariableZPickup.h"
#include "FrontEnd/CPulsingOverlay.h"
#include "FrontEnd/CPulsingStringOverlay.h"
#include "FrontEnd/CTextureOverlayAlphaThreshold.h"
#include "FrontEnd/CGameMode_PauseMenu.h"
#include "Game/CGameMode_World.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "hud_support.h"

namespace {

using namespace hudtest;

/// The engine's shared generator, stepped as the widgets step it.
struct Lcg {
  // Mirrors bHoldRand: a test gives both the same seed and then predicts what a widget drew, so
  // Unit has to be called in the widget's own order of draws.
  unsigned int hold;
  float Unit() {
    hold = hold * 214013u + 2531011u;
    // Takes bits 16 to 30 of the state, a number from 0 to 32767, so the result runs from 0 to 1
    // with both ends possible. The step before it relies on unsigned wrap-around.
    return (float)((hold >> 16) & 0x7FFF) / 32767.0f;
  }
};

class MovingWidgets : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    // The TIMER variable reads its range from fCamMin and fCamMax and its value from
    // fCamRotationMovement, so a test moves a widget by writing these globals. HudTest's TearDown
    // resets them with the rest of g_globalData.
    g_globalData.fCamMin = 0.0f, g_globalData.fCamMax = 5.0f;  // TIMER: a float over 0..5
    g_globalData.fCamRotationMovement = 0.0f;
  }
  static const _TFPropertyTask* Task(CFWorldNodeOverlay* o, int p) {
    const unsigned short t = o->properties[p].taskIndex;
    // Points into the shared task pool, so it shows the running task's own fields; nullptr means
    // that no task is animating the property.
    return t == FPROPERTY_NOTASK ? nullptr : &propertyTaskPool[t];
  }
  static float Prop(CFWorldNodeOverlay* o, int p) { return o->properties[p].value; }
  /// A counter over the TIMER range with a 20-wide template picture and a gap of 5 (a step of 25).
  COverlayVariableCounter* NewCounter(const char* name, float lo, float hi, CECVariableCounterOverlay** o_class,
                                      CFWorldNodeTextureOverlay** o_template = nullptr) {
    // Written before the caller runs Fixup, which makes the copies and takes their number from
    // this range; a later change of range adds none.
    g_globalData.fCamMin = lo, g_globalData.fCamMax = hi;
    COverlayVariableCounter* counter =
        NewSet<COverlayVariableCounter, CECVariableCounterOverlay>(name, EPSEGAME_VARIABLE_TIMER, o_class);
    // The set finds its template by the CRC of this name, so counters made in one test need
    // different names; the looping tests append a number for that.
    CFWorldNodeTextureOverlay* templ = NewTexture((std::string(name) + "item").c_str(), counter, 20.0f, 10.0f);
    (*o_class)->overlay.nodeCrc = templ->crc;
    (*o_class)->explictControlOnly = 1;
    (*o_class)->startOnScreen = 1;
    if (o_template) *o_template = templ;
    return counter;
  }
  /// Runs the set's frames for a time at the current rate.
  void Run(std::initializer_list<COverlayVariableSet*> sets, float seconds) {
    // Adding 0.5 rounds to the nearest frame, so a quotient that falls just under a whole number
    // loses no frame: 0.14 s at 50 Hz is 7 frames, 0.4 s is 20.
    const int frames = (int)(seconds / CFSystem::deltaTSeconds + 0.5f);
    for (int i = 0; i < frames; ++i) Frame(sets);
  }
};

}  // namespace

// --- Counter -------------------------------------------------------------------------------------------

TEST_F(MovingWidgets, ACounterMakesOneCopyPerUnitCentredByWholeStepsAndLightsTheUnitsReached) {
  // Copies are 25 apart and the row starts half the count, rounded down, to the left: five or four
  // copies start at -50, three at -25. The ends are truncated before subtracting, so 0.9 to 3.7
  // gives 3 - 0 = 3 copies, where truncating the difference of 2.8 would give 2.
  const struct {
    const char* what;
    float lo, hi, value;
    char page;
    int copies;
    float firstX;
    int lit;
  } rows[] = {
      {"five, three reached, on the page", 0, 5, 3, 1, 5, -50.0f, 3},
      {"five, three reached, shown and hidden", 0, 5, 3, 0, 5, -50.0f, 3},
      {"four: the row starts at -2 steps", 0, 4, 2, 1, 4, -50.0f, 2},
      {"a value above the count lights all", 0, 5, 9, 1, 5, -50.0f, 5},
      {"a value of 0 lights none", 0, 5, 0, 1, 5, -50.0f, 0},
      {"a value below 0 lights none", -2, 3, -1, 0, 5, -50.0f, 0},
      {"a fractional range truncates each end", 0.9f, 3.7f, 1, 1, 3, -25.0f, 1},
  };
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string name = "counter" + std::to_string(n++);
    CECVariableCounterOverlay* c;
    COverlayVariableCounter* counter = NewCounter(name.c_str(), r.lo, r.hi, &c);
    c->useTexturePage = r.page;
    Fixup(counter);
    ASSERT_EQ(counter->m_boSetup, 1);
    ASSERT_EQ(counter->m_nNumItems, r.copies);
    g_globalData.fCamRotationMovement = r.value;
    counter->ValueChanged();
    for (int i = 0; i < r.copies; ++i) {
      SCOPED_TRACE(i);
      CFWorldNodeTextureOverlay* copy = counter->m_apxTextures[i];
      EXPECT_EQ(copy->parent, counter) << "a copy is a child of the set";
      EXPECT_EQ(copy->overlaySet, counter) << "and a member of its ring";
      EXPECT_FLOAT_EQ(Prop(copy, EFOVERLAYPROPERTY_POS_X), r.firstX + 25.0f * (float)i);
      EXPECT_EQ(Prop(copy, EFOVERLAYPROPERTY_POS_Y), 0.0f);
      const bool lit = i < r.lit;
      // With a texture page the picture holds two states side by side: a lit copy shows the right
      // half, u from 0.5 to 1, an unlit one the left half, and both stay visible. Without a page
      // the copy keeps the whole picture, and being lit means being visible.
      if (r.page) {
        EXPECT_EQ(copy->uMin, lit ? 0.5f : 0.0f);
        EXPECT_EQ(copy->uMax, lit ? 1.0f : 0.5f);
        EXPECT_EQ(copy->nodeFlags.visible, 1u);
      } else {
        EXPECT_EQ(copy->nodeFlags.visible, lit ? 1u : 0u);
        EXPECT_EQ(copy->uMin, 0.0f) << "the whole picture, as the template";
      }
    }
  }
}

TEST_F(MovingWidgets, ACounterReadsTheLiveValueAndKeepsItsCopiesWhenTheRangeChanges) {
  CECVariableCounterOverlay* c;
  COverlayVariableCounter* counter = NewCounter("counter", 0, 5, &c);
  c->inertia = 0.01f;  // the displayed value homes slowly
  c->explictControlOnly = 0;
  Fixup(counter);
  g_globalData.fCamRotationMovement = 4.0f;
  Frame({counter});
  ASSERT_LT(counter->DisplayValue(), 1.0f) << "the displayed value lags behind";
  // Lighting follows the variable itself, not the displayed value, which is still under 1 after
  // one frame: the live 4 lights copies 0 to 3 and leaves copy 4 dark.
  counter->ValueChanged();
  EXPECT_EQ(counter->m_apxTextures[3]->uMin, 0.5f) << "copy 3 lit by the live value 4";
  EXPECT_EQ(counter->m_apxTextures[4]->uMin, 0.0f);
  manager->SetOverlayMinMax(EPSEGAME_VARIABLE_TIMER, 0.0f, 10.0f);
  g_globalData.fCamRotationMovement = 8.0f;
  counter->ValueChanged();
  EXPECT_EQ(counter->m_nNumItems, 5);
  EXPECT_EQ(counter->m_apxTextures[4]->uMin, 0.5f);
}

// The base reports its first change before the copies exist: without their own start the copies all
// showed lit until the value next changed.
TEST_F(MovingWidgets, ACounterLightsItsCopiesFromTheValueItStartsWith) {
  for (char page : {1, 0})
    for (int shown : {1, 0}) {
      SCOPED_TRACE(testing::Message() << "page " << (int)page << ", on screen " << shown);
      CECVariableCounterOverlay* c;
      COverlayVariableCounter* counter =
          NewCounter(("start" + std::to_string(page) + std::to_string(shown)).c_str(), 0, 5, &c);
      c->useTexturePage = page;
      c->startOnScreen = (char)shown;
      g_globalData.fCamRotationMovement = 2.0f;
      // No frame is run and ValueChanged is not called by the test after this, so the lighting
      // checked below comes from Fixup alone. The value must therefore be in place before it.
      Fixup(counter);
      ASSERT_EQ(counter->m_nNumItems, 5);
      for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        CFWorldNodeTextureOverlay* copy = counter->m_apxTextures[i];
        if (page) {
          EXPECT_EQ(copy->uMin, i < 2 ? 0.5f : 0.0f);
          // With a page an unlit copy is still drawn, so visibility follows the set alone; without
          // one a copy needs both a set on screen and its unit reached.
          EXPECT_EQ(copy->nodeFlags.visible, (unsigned)shown);
        } else {
          EXPECT_EQ(copy->nodeFlags.visible, shown && i < 2 ? 1u : 0u);
        }
      }
    }
}

TEST_F(MovingWidgets, ACounterRangeOutsideItsArraysIsClampedAndLogged) {
  // At most 32 copies are made, so 0..40 is cut to 32, while the reversed range 5..0 asks for -5
  // and makes none. 0..32 fits exactly and must log nothing. Setup still counts as done when there
  // are no copies.
  const struct {
    float lo, hi;
    int copies;
    const char* log;
  } rows[] = {{0, 40, 32, "asks for 40 copies; 32 made"}, {5, 0, 0, "asks for -5 copies; 0 made"}, {0, 32, 32, nullptr}};
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.hi);
    CECVariableCounterOverlay* c;
    COverlayVariableCounter* counter = NewCounter(("wide" + std::to_string(n++)).c_str(), r.lo, r.hi, &c);
    testing::internal::CaptureStderr();
    Fixup(counter);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(counter->m_nNumItems, r.copies);
    EXPECT_EQ(counter->m_boSetup, 1);
    if (r.log)
      EXPECT_NE(log.find(r.log), std::string::npos) << log;
    else
      EXPECT_EQ(log.find("copies"), std::string::npos) << log;
  }
}

TEST_F(MovingWidgets, ACounterBobsByThreeSinesOfTheRunningTimeAndAlternatesUpAndDown) {
  for (EPSEOverlayCounterMode type : {EPSEOVERLAY_COUNTER_MODE_LINE, EPSEOVERLAY_COUNTER_MODE_ALTERNATIVE}) {
    SCOPED_TRACE(type);
    CECVariableCounterOverlay* c;
    COverlayVariableCounter* counter = NewCounter(("bob" + std::to_string(type)).c_str(), 0, 4, &c);
    c->style = EPSEOVERLAY_COUNTER_STYLE_BOB;
    c->counterType = type;
    c->verticalDisplacement = 6.0f;
    // Seeded right before Fixup, since the wobble amounts are drawn there: one draw per copy, in
    // order, scaled to 0..1.2.
    bHoldRand = 77;
    Lcg lcg{77};
    Fixup(counter);
    // Places when the row alternates: even copies rest at minus the vertical displacement of 6 and
    // odd ones at plus 6, and the bob is added on top. The line mode rests at 0; the conditions on
    // type below count on it being the zero enumerator.
    const float resting[4] = {-6.0f, 6.0f, -6.0f, 6.0f};
    for (int i = 0; i < 4; ++i) {
      const float amount = lcg.Unit() * 1.2f;
      EXPECT_FLOAT_EQ(counter->m_afWobbleAmount[i], amount);
      EXPECT_EQ(Prop(counter->m_apxTextures[i], EFOVERLAYPROPERTY_POS_Y), type ? resting[i] : 0.0f) << "laid out";
    }
    // Two whole turns on top of 1 s must give the same bob as 1 s alone: sin(1) is about 0.841,
    // which makes the offset about 2.52 times the copy's amount.
    CFSystem::timeRunningSeconds = 1.0f + 2.0f * BM_TWOPI;  // reduced by whole turns
    Frame({counter});
    for (int i = 0; i < 4; ++i) {
      const float y = 3.0f * sinf(1.0f) * counter->m_afWobbleAmount[i] + (type ? resting[i] : 0.0f);
      EXPECT_NEAR(Prop(counter->m_apxTextures[i], EFOVERLAYPROPERTY_POS_Y), y, 1e-3f) << i;
    }
  }
  CFSystem::timeRunningSeconds = 0.0f;
}

TEST_F(MovingWidgets, ACounterOfBubblesDrawsEachCopysScalesThenItsTimeAndEasesIn) {
  CECVariableCounterOverlay* c;
  COverlayVariableCounter* counter = NewCounter("bubbles", 0, 2, &c);
  c->style = EPSEOVERLAY_COUNTER_STYLE_BUBBLES;
  c->minXScale = 0.5f, c->maxXScale = 1.5f, c->minYScale = 0.2f, c->maxYScale = 0.4f;
  Fixup(counter);
  // Seeded after Fixup so that the first draws counted are those of the frame. A copy takes three
  // in turn: x scale in 0.5..1.5, y scale in 0.2..0.4 and a time in 0.5..1 s. Changing that order
  // in the widget would fail the checks.
  bHoldRand = 1234;
  Lcg lcg{1234};
  Frame({counter});
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const float sx = lcg.Unit() * 1.0f + 0.5f, sy = lcg.Unit() * 0.2f + 0.2f, duration = lcg.Unit() * 0.5f + 0.5f;
    CFWorldNodeTextureOverlay* copy = counter->m_apxTextures[i];
    const _TFPropertyTask* x = Task(copy, EFOVERLAYPROPERTY_SCALE_X);
    const _TFPropertyTask* y = Task(copy, EFOVERLAYPROPERTY_SCALE_Y);
    ASSERT_TRUE(x && y);
    EXPECT_FLOAT_EQ(x->dest, sx);
    EXPECT_FLOAT_EQ(y->dest, sy);
    EXPECT_FLOAT_EQ(x->duration, duration);
    EXPECT_EQ(x->mode, EFCHANGETYPE_EASEIN);
    EXPECT_FLOAT_EQ(counter->m_afWobbleTime[i], duration);
  }
  // The next frame counts the time down and starts nothing new.
  const float before = counter->m_afWobbleTime[0];
  const unsigned int hold = bHoldRand;
  Frame({counter});
  EXPECT_FLOAT_EQ(counter->m_afWobbleTime[0], before - CFSystem::deltaTSeconds);
  EXPECT_EQ(bHoldRand, hold);
}

// --- Z pickup ------------------------------------------------------------------------------------------

TEST_F(MovingWidgets, TheZBubblePopsInThenShowsItsNumberAndWobblesUntilTheSetSlides) {
  CECVariableZPickupHUDOverlay* c;
  COverlayVariableZPickup* z =
      NewSet<COverlayVariableZPickup, CECVariableZPickupHUDOverlay>("zpickup", EPSEGAME_VARIABLE_TIMER, &c);
  CFWorldNodeStringOverlay* text = NewString("znumber", z);
  CFWorldNodeTextureOverlay* bubble = NewTexture("zbubble", z, 40.0f, 40.0f);
  COverlayVariableString* pop = NewSet<COverlayVariableString>("zpop", EPSEGAME_VARIABLE_TIMER);
  pop->nodeFlags.visible = 1;
  c->stringOverlay.nodeCrc = text->crc;
  c->bubbleTextureOverlay.nodeCrc = bubble->crc;
  c->bubblePopStringSet.nodeCrc = pop->crc;
  c->explictControlOnly = 1;
  Fixup(z);
  EXPECT_EQ(pop->nodeFlags.visible, 0u) << "the pop set is hidden at load";
  // The context registered with the manager is the set itself. The calls below pass z in the same
  // way, driving the state callback by hand instead of waiting for the overlay to slide.
  ASSERT_EQ(manager->FindOverlay(z)->pxContext, z);

  manager->FindOverlay(z)->fnStateChangedCallback(EOVERLAYSTATE_MOVINGON, z);
  EXPECT_EQ(bubble->nodeFlags.visible, 0u);
  EXPECT_EQ(text->nodeFlags.visible, 0u);
  manager->FindOverlay(z)->fnStateChangedCallback(EOVERLAYSTATE_ONSCREEN, z);
  EXPECT_EQ(bubble->nodeFlags.visible, 1u);
  const _TFPropertyTask* grow = Task(bubble, EFOVERLAYPROPERTY_SCALE_X);
  ASSERT_NE(grow, nullptr);
  EXPECT_FLOAT_EQ(grow->src, 0.1f);
  EXPECT_FLOAT_EQ(grow->dest, 1.0f);
  EXPECT_FLOAT_EQ(grow->duration, 0.5f);

  // Growing: the number stays hidden until the bubble is full size.
  Run({z}, 0.4f);
  EXPECT_EQ(z->m_boScaling, 1);
  EXPECT_EQ(text->nodeFlags.visible, 0u);
  // Seeded between the two runs: 20 frames reach 0.4 s and 7 more reach 0.54 s, past the 0.5 s of
  // growth, so the first numbers drawn after this seed belong to the start of the wobble.
  bHoldRand = 99;
  Lcg lcg{99};
  Run({z}, 0.14f);
  ASSERT_EQ(z->m_boWobbling, 1);
  EXPECT_EQ(z->m_boScaling, 0);
  EXPECT_EQ(text->nodeFlags.visible, 1u);
  const _TFPropertyTask* fade = Task(text, EFOVERLAYPROPERTY_A);
  ASSERT_NE(fade, nullptr);
  EXPECT_FLOAT_EQ(fade->dest * 127.0f, 127.0f);
  EXPECT_FLOAT_EQ(fade->duration, 0.5f);
  // Order of draws: a time in 0.4..0.9 s, then the x and y scales, both in 0.9..1.1.
  const float time = lcg.Unit() * 0.5f + 0.4f, sx = lcg.Unit() * 0.2f + 0.9f, sy = lcg.Unit() * 0.2f + 0.9f;
  EXPECT_FLOAT_EQ(z->m_fWobbleTime, time);
  EXPECT_FLOAT_EQ(z->m_fScaleX, sx);
  EXPECT_FLOAT_EQ(z->m_fScaleY, sy);

  // A set that fades out keeps wobbling; one that slides off hides bubble and number.
  manager->FindOverlay(z)->fnStateChangedCallback(EOVERLAYSTATE_FADINGOFF, z);
  EXPECT_EQ(z->m_boWobbling, 1);
  // A second is longer than the longest wobble step of 0.9 s, so at least one new step is drawn in
  // it.
  Run({z}, 1.0f);
  EXPECT_NE(z->m_fWobbleTime, time) << "a new wobble step was drawn";
  manager->FindOverlay(z)->fnStateChangedCallback(EOVERLAYSTATE_MOVINGOFF, z);
  EXPECT_EQ(z->m_boWobbling, 0);
  EXPECT_EQ(bubble->nodeFlags.visible, 0u);
  EXPECT_EQ(text->nodeFlags.visible, 0u);
}

// --- Level-bound kinds: the current level, its camera, the message set --------------------------------

namespace {

// The level here is separate from the fixture's world and has its own sector and lookup tree.
// Nodes put in with Place go with levelSector; the camera is not placed there, so TearDown deletes
// it.
class LevelWidgets : public MovingWidgets {
 protected:
  void SetUp() override {
    MovingWidgets::SetUp();
    level = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
    levelSector = new ("File", 0, 0x1001) CFWorldSector("Level", nullptr, level);
    level->worldSector = levelSector;
    g_globalData.m_pxCurrentLevel = level;
    bdSetViewport(0, 0, 640, 512);
    bdSetFOV(1.0f, 0.0f);
    bdSetViewClipPlanes(1.0f, 1000.0f);
    bdSetViewIdentity();
  }
  void TearDown() override {
    // Order matters: the level's camera manager lets go of the camera before it is deleted, the
    // level lets go of its sector before that is deleted, and the global pointer is cleared before
    // the base class takes the world down. A test that made no camera deletes nullptr, which does
    // nothing.
    level->m_pxCameraManager->m_pxActiveCamera = nullptr;
    delete camera;
    level->worldSector = nullptr;
    delete levelSector;
    level->Release();
    g_globalData.m_pxCurrentLevel = nullptr;
    MovingWidgets::TearDown();
  }
  /// A node in the level's sector and lookup tree, under parent when given.
  template <class T>
  T* Place(T* node, const char* name, CFWorldNode* parent = nullptr) {
    // The CRC has to be set before the node enters the lookup tree, which is where fix-up finds
    // the nodes that an entity class names by CRC. The first node placed becomes the root.
    node->crc = bkStringLwrCRC(name, 0);
    if (parent)
      levelSector->AttachChildNode(node, parent);
    else
      levelSector->AttachSiblingNode(node, nullptr);
    if (!level->bsTreeRoot)
      level->bsTreeRoot = node;
    else
      level->bsTreeRoot->fAddBSTreeNode(node);
    return node;
  }
  /// The level's active camera at the origin facing as the identity orientation, turned about y.
  void Camera(float yawRadians) {
    // One camera is made on the first call and turned by later ones. This changes the camera node
    // and not the view, which stays at identity, so points projected before a turn keep their
    // screen position.
    if (!camera) {
      camera = new ("File", 0, 0x1001) CCameraBaseNode();
      camera->InitNode();
    }
    bmVanillaQuatYRotation(camera->transform->orientation, yawRadians);
    level->m_pxCameraManager->m_pxActiveCamera = camera;
  }
  /// A depth the identity view sees in front of it (20 or -20).
  static float FrontZ() {
    const float p[3] = {0.0f, 0.0f, 20.0f};
    float screen[4];
    Project(p, screen);
    // The fourth projected component is positive for a point in front of the view, so its sign
    // tells which way along z the view looks.
    return screen[3] > 0.0f ? 20.0f : -20.0f;
  }
  /// The perspective projection of a point, as the widgets take it.
  static void Project(const float* p, float* out) {
    const float world[4] = {p[0], p[1], p[2], 1.0f};
    bdPushProjectionMode(BDPROJECTION_PERSPECTIVE);
    bdSetIdentityObjectMatrix();
    bdProjectVertices(out, world, 1);
    bdPopProjectionMode();
  }
  CGameMode_World* level = nullptr;
  CFWorldSector* levelSector = nullptr;
  CCameraBaseNode* camera = nullptr;
};

}  // namespace

// --- Target pointer ------------------------------------------------------------------------------------

namespace {

class TargetPointer : public LevelWidgets {
 protected:
  // Target and arrow are placed in the level first and their CRCs written to the class before
  // PostLoadFixup, whose passes run against the level and fill m_pxPointer. AddRef takes the
  // reference that the node gives up when it is destroyed.
  void Build(char flipUvs, float distanceOffset = 0.0f) {
    pointerSet = Place(new ("File", 0, 0x1001) COverlayTargetPointer(), "pointer set");
    pointerSet->InitNode();
    arrow = Place(new ("File", 0, 0x1001) CFWorldNodeTextureOverlay(), "arrow", pointerSet);
    arrow->InitNode();
    arrow->size[0] = 30.0f, arrow->size[1] = 20.0f;
    arrow->SetUVs(0.1f, 0.0f, 0.9f, 1.0f);
    arrow->InitPropertiesFromTransform();
    arrow->nodeFlags.visible = 1;
    target = Place(new ("File", 0, 0x1001) CFWorldNode(EFWORLDNODETYPE_NODE, EFWORLDNODESUBTYPE_FIRST), "gate");
    target->InitNode();
    target->nodeFlags.visible = 1;
    CECTargetPointerOverlay* c = new ("File", 0, 0x1001) CECTargetPointerOverlay();
    c->InitEntityClass();
    c->target.nodeCrc = target->crc;
    c->pointer.nodeCrc = arrow->crc;
    c->flipUvs = flipUvs;
    c->distanceOffset = distanceOffset;
    c->speed = 1.0f;
    c->flipSpeed = 0.5f;
    c->AddRef();
    pointerSet->entityClass = c;
    pointerSet->nodeFlags.visible = 1;
    for (int pass = 0; pass <= 1; ++pass) pointerSet->PostLoadFixup(level, pass);
  }
  void At(float x, float y, float z) {
    target->transform->position[0] = x, target->transform->position[1] = y, target->transform->position[2] = z;
  }
  float X() { return Prop(arrow, EFOVERLAYPROPERTY_POS_X); }
  float Y() { return Prop(arrow, EFOVERLAYPROPERTY_POS_Y); }
  COverlayTargetPointer* pointerSet = nullptr;
  CFWorldNodeTextureOverlay* arrow = nullptr;
  CFWorldNode* target = nullptr;
};

}  // namespace

TEST_F(TargetPointer, AFarTargetSitsOnTheSafeFrameEdgeAndBehindTheCameraIsMirroredThroughTheCentre) {
  Build(0);
  ASSERT_EQ(pointerSet->m_pxPointer, arrow);
  ASSERT_GT(pointerSet->m_fHalfXRes, 0.0f);
  EXPECT_EQ(pointerSet->m_fPointerWidth, 30.0f);
  // A point in view, well to the right: its projection is past the edge.
  float p[3] = {0.0f, 5.0f, FrontZ()}, screen[4];
  // Doubles x until the projection lies beyond twice the half width, so the clamp must act without
  // the test knowing the exact projection; the limit of 1e6 ends a search that finds nothing.
  for (float x = 1.0f;; x *= 2.0f) {
    p[0] = x;
    Project(p, screen);
    if (screen[3] > 0.0f && fabsf(screen[0]) > pointerSet->m_fHalfXRes * 2.0f) break;
    ASSERT_LT(x, 1e6f) << "no point far enough right";
  }
  // Brings the projected point back to the edge. Scaling y alike keeps the direction from the
  // centre: a point at four times the half width has its y quartered.
  const float factor = pointerSet->m_fHalfXRes / fabsf(screen[0]);
  At(p[0], p[1], p[2]);
  Camera(0.0f);
  // Asked rather than assumed, since the test does not rely on which way the camera node faces; it
  // needs the two headings to disagree and the arrow's place to be mirrored between them.
  const bool behind = OverlayPointBehindCurrentCamera(p);
  pointerSet->Update();
  const float sign = behind ? -1.0f : 1.0f;
  EXPECT_NEAR(X(), sign * copysignf(pointerSet->m_fHalfXRes, screen[0]), 1e-2f);
  EXPECT_NEAR(Y(), sign * screen[1] * factor, 1e-2f) << "y scaled by the same factor";
  // The camera turned half a turn gives the opposite answer and the mirrored place; the arrow's
  // angle comes from the anchor before the mirror, so it is the same.
  const float angle = Prop(arrow, EFOVERLAYPROPERTY_ROT_Z);
  Camera(BM_PI);
  ASSERT_NE(OverlayPointBehindCurrentCamera(p), behind);
  pointerSet->Update();
  EXPECT_NEAR(X(), -sign * copysignf(pointerSet->m_fHalfXRes, screen[0]), 1e-2f);
  EXPECT_NEAR(Y(), -sign * screen[1] * factor, 1e-2f);
  EXPECT_NEAR(Prop(arrow, EFOVERLAYPROPERTY_ROT_Z), angle, 1e-3f);
  const float xa = copysignf(pointerSet->m_fHalfXRes, screen[0]), ya = screen[1] * factor;
  // atan2f answers in -pi..pi; adding a turn and taking the remainder moves that to 0..2 pi. The
  // property holds degrees, hence the factor 57.29578 below.
  const float expected = fmodf(atan2f(-xa, -ya) + BM_TWOPI, BM_TWOPI);
  EXPECT_NEAR(angle, expected * 57.29578f, 0.05f) << "pointing from the centre towards the anchor";
}

TEST_F(TargetPointer, TheProdPullsTheArrowTowardsTheCentreByUpToTheDistanceOffset) {
  Build(0, 40.0f);
  float p[3] = {0.0f, 0.0f, FrontZ()}, screen[4];
  for (float x = 1.0f;; x *= 2.0f) {
    p[0] = x;
    Project(p, screen);
    if (screen[3] > 0.0f && fabsf(screen[0]) > pointerSet->m_fHalfXRes * 2.0f) break;
    ASSERT_LT(x, 1e6f);
  }
  At(p[0], p[1], p[2]);
  SetRate(4);  // a quarter of the one-second prod per frame: half-way in, the sine is 1
  pointerSet->Update();
  pointerSet->Update();
  const float edge = pointerSet->m_fHalfXRes;
  // fabsf makes the check hold on either side, since the target may count as behind the camera and
  // be mirrored. The pull is at its full 40 here.
  EXPECT_NEAR(fabsf(X()), edge - 40.0f, 0.05f * edge);
}

TEST_F(TargetPointer, CrossingSidesNarrowsTheArrowSwapsItsPictureOnceAndWidensAgain) {
  Build(1);
  SetRate(50);
  float p[3] = {0.0f, 0.0f, 20.0f}, screen[4];
  Project(p, screen);
  // Left of the centre first: no flip, the picture as loaded.
  p[0] = -3.0f;
  Project(p, screen);
  const float left = screen[0];
  p[0] = 3.0f;
  Project(p, screen);
  ASSERT_NE(left > 0.0f, screen[0] > 0.0f) << "the two points lie on either side";
  // Which sign of x lands on the left depends on the projection, so it is measured instead of
  // assumed.
  const float leftX = left < 0.0f ? -3.0f : 3.0f, rightX = -leftX;
  At(leftX, 0.0f, 20.0f);
  pointerSet->Update();
  EXPECT_EQ(pointerSet->m_boFlipping, 0);
  At(rightX, 0.0f, 20.0f);
  pointerSet->Update();
  ASSERT_EQ(pointerSet->m_boFlipping, 1);
  // This flag turns at the start of the flip, while the picture's u values are swapped later, once
  // the arrow has narrowed to less than 1.
  EXPECT_EQ(pointerSet->m_boUVsFlipped, 1);
  float narrowest = 1e9f;
  int swaps = 0, frames = 0;
  float lastU = arrow->uMin;
  while (pointerSet->m_boFlipping && frames < 100) {
    pointerSet->Update();
    ++frames;
    narrowest = std::min(narrowest, arrow->size[0]);
    if (arrow->uMin != lastU) ++swaps, lastU = arrow->uMin;
    if (arrow->uMin == 0.9f) {
      EXPECT_LT(narrowest, 1.0f) << "swapped only once narrower than 1";
    }
  }
  EXPECT_NEAR(frames, 25, 1) << "over flipSpeed";
  EXPECT_LT(narrowest, 1.0f);
  EXPECT_EQ(swaps, 1);
  EXPECT_EQ(arrow->uMin, 0.9f);
  EXPECT_EQ(arrow->uMax, 0.1f);
  EXPECT_NEAR(arrow->size[0], 30.0f, 1e-3f) << "wide again";
}

TEST_F(TargetPointer, ThePointerIsShownExactlyWhileItsTargetIs) {
  Build(0);
  At(0.0f, 0.0f, 20.0f);
  // The repeated hidden row checks that the state holds. Update must go on following the target
  // while the set itself is hidden, or the last row could not bring it back.
  const struct {
    unsigned int target, set;
  } rows[] = {{1, 1}, {0, 0}, {0, 0}, {1, 1}};
  for (const auto& r : rows) {
    target->nodeFlags.visible = r.target;
    pointerSet->Update();
    EXPECT_EQ(pointerSet->nodeFlags.visible, r.set);
  }
}

// --- Floating texts and the message manager ------------------------------------------------------------

namespace {

class Messages : public LevelWidgets {
 protected:
  /// "Floating Hit Strings" with three floating texts and, between the first two, a plain text.
  void Build() {
    set = Place(new ("File", 0, 0x1001) CFWorldNodeOverlaySet(), "Floating Hit Strings");
    set->InitNode();
    for (int i = 0; i < 3; ++i) {
      texts[i] = Place(new ("File", 0, 0x1001) COverlayFloatingText(), ("hit" + std::to_string(i)).c_str(), set);
      texts[i]->InitNode();
      texts[i]->InitPropertiesFromTransform();
      // Fix-up keeps half of the red, green and blue values and leaves alpha whole: 100, 60 and 21
      // become 50, 30 and 10, the odd 21 showing that the half is truncated.
      texts[i]->colour = {100, 60, 21, 127};
      CECFloatingTextOverlay* c = new ("File", 0, 0x1001) CECFloatingTextOverlay();
      c->InitEntityClass();
      c->timeToDisplay = 1.0f;
      c->scale = 2.0f;
      c->xMotionPerSecond = 10.0f;
      c->yMotionPerSecond = 50.0f;
      c->AddRef();
      texts[i]->entityClass = c;
      // Attached right after the first text so that the message manager meets a child of another
      // kind while going round the ring.
      if (i == 0) {
        CFWorldNodeStringOverlay* plain = Place(new ("File", 0, 0x1001) CFWorldNodeStringOverlay(), "plain", set);
        plain->InitNode();
      }
    }
    set->nodeFlags.visible = 1;
    for (int pass = 0; pass <= 1; ++pass) {
      set->PostLoadFixup(level, pass);
      for (COverlayFloatingText* t : texts) t->PostLoadFixup(level, pass);
    }
  }
  /// A point straight ahead of the identity view, and one far outside it.
  void Points() {
    const float candidates[2][3] = {{0.0f, 0.0f, 20.0f}, {0.0f, 0.0f, -20.0f}};
    for (const auto& c : candidates) {
      float world[4] = {c[0], c[1], c[2], 1.0f}, screen[4];
      int andCode, orCode;
      bdProjectClipVertices(screen, world, 1, &andCode, &orCode);
      // orCode is 0 when the point is outside none of the clip planes. The first such candidate is
      // kept; with neither in view, inView stays at zero, which the check on its z in the floating
      // text test catches.
      if (orCode == 0) {
        for (int k = 0; k < 3; ++k) inView[k] = c[k];
        break;
      }
    }
    outside[0] = 1e6f, outside[1] = 0.0f, outside[2] = inView[2];
  }
  // Widens into the fixture's one buffer: the next call overwrites the result, and a text with its
  // terminator must fit in 32 units.
  unsigned short* Wide(const char* s) {
    for (int i = 0;; ++i) {
      buffer[i] = (unsigned short)s[i];
      if (!s[i]) break;
    }
    return buffer;
  }
  CFWorldNodeOverlaySet* set = nullptr;
  COverlayFloatingText* texts[3] = {};
  float inView[3] = {0.0f, 0.0f, 0.0f}, outside[3];
  unsigned short buffer[32];
};

}  // namespace

TEST_F(Messages, AFloatingTextShowsForItsTimeGrowingFadingAndDriftingAndIsHiddenOutOfViewWithItsTimerRunning) {
  Build();
  Points();
  ASSERT_NE(inView[2], 0.0f) << "a point in view";
  COverlayFloatingText* t = texts[0];
  EXPECT_EQ(t->pollFlags.allFlags & 0x80000000u, 0x80000000u);
  EXPECT_EQ(t->m_xOriginalColour.r, 50);
  EXPECT_EQ(t->m_xOriginalColour.g, 30);
  EXPECT_EQ(t->m_xOriginalColour.b, 10);
  EXPECT_EQ(t->m_xOriginalColour.a, 127);
  float offset[3] = {1.0f, 2.0f, 0.0f};
  t->StartFloating(&inView, &offset, 1.0f);
  EXPECT_EQ(t->nodeFlags.visible, 1u);
  EXPECT_EQ(t->nodeFlags.enabled, 1u);
  EXPECT_EQ(t->m_vFloatPosition[0], 1.0f);
  EXPECT_EQ(t->m_vFloatPosition[1], 2.0f);
  const _TFPropertyTask* grow = Task(t, EFOVERLAYPROPERTY_SCALE_X);
  const _TFPropertyTask* fade = Task(t, EFOVERLAYPROPERTY_A);
  ASSERT_TRUE(grow && fade);
  EXPECT_EQ(grow->src, 1.0f);
  EXPECT_EQ(grow->dest, 2.0f);
  EXPECT_EQ(fade->dest, 0.0f);
  EXPECT_FLOAT_EQ(Task(t, EFOVERLAYPROPERTY_R)->dest * 127.0f, 50.0f) << "the halved colour kept";
  EXPECT_EQ(fade->mode, EFCHANGETYPE_LINEAR);
  // At 0.1 s per update the timer goes from 1 to 0.9, and the drift of 10 and 50 per second adds 1
  // and 5, so (1, 2) becomes (2, 7).
  SetRate(10);
  t->Update();
  EXPECT_NEAR(t->m_fVisibleTimer, 0.9f, 1e-5f);
  EXPECT_EQ(t->nodeFlags.visible, 1u);
  EXPECT_NEAR(t->m_vFloatPosition[0], 2.0f, 1e-5f);
  EXPECT_NEAR(t->m_vFloatPosition[1], 7.0f, 1e-5f);
  // Out of view it is hidden; its timer runs on, and it is idle at the end.
  for (int k = 0; k < 3; ++k) t->m_vFloatPosition[k] = outside[k];
  t->Update();
  EXPECT_EQ(t->nodeFlags.visible, 0u);
  EXPECT_NEAR(t->m_fVisibleTimer, 0.8f, 1e-5f);
  // Eight updates use up the remaining 0.8 s and a ninth covers rounding; the timer must then
  // stand at exactly 0 and not run below it.
  for (int i = 0; i < 9; ++i) t->Update();
  EXPECT_EQ(t->m_fVisibleTimer, 0.0f);
  EXPECT_EQ(t->nodeFlags.visible, 0u);
  EXPECT_EQ(t->nodeFlags.enabled, 0u);
}

TEST_F(Messages, TheManagerHandsOutTheSetsFloatingTextsInARingPassingOverOtherChildren) {
  Build();
  CMessageManager messages;
  testing::internal::CaptureStderr();
  messages.Init("Floating Hit Strings");
  ASSERT_EQ(messages.m_pxMessageOverlaySet, set);
  ASSERT_EQ(messages.m_pxFirstMessageStringOverlay, texts[0]);
  float start[3] = {0.0f, 0.0f, 20.0f};
  std::vector<COverlayFloatingText*> used;
  // Four messages for three texts bring the ring round to the first one again, although no update
  // has run and its first message is still up. The parent CRC, 100 + i, is stored in the text.
  for (int i = 0; i < 4; ++i) used.push_back(messages.AddOverideMessage(Wide("+10"), 9.0f, &start, nullptr, 100u + i, nullptr));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(used, (std::vector<COverlayFloatingText*>{texts[0], texts[1], texts[2], texts[0]}));
  EXPECT_EQ(Text(texts[1]), "+10");
  EXPECT_EQ(texts[1]->m_unParentCRC, 101u);
  EXPECT_FLOAT_EQ(texts[1]->m_fVisibleTimer, 1.0f) << "the text's own time, not the caller's";
  size_t first = log.find("no floating text");
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("no floating text", first + 1), std::string::npos) << "logged once";
  // Without a start, or without a set, nothing is shown.
  EXPECT_EQ(messages.AddOverideMessage(Wide("x"), 1.0f, nullptr, nullptr, 1u, nullptr), nullptr);
  CMessageManager none;
  none.Init("No Such Set");
  EXPECT_EQ(none.AddOverideMessage(Wide("x"), 1.0f, &start, nullptr, 1u, nullptr), nullptr);
}

TEST_F(Messages, ASecondMessageForTheSameParentFadesTheFirstWhileItStartsAndARemoveOfAReusedTextDoesNothing) {
  Build();
  CMessageManager messages;
  testing::internal::CaptureStderr();
  messages.Init("Floating Hit Strings");
  float start[3] = {0.0f, 0.0f, 20.0f};
  COverlayFloatingText* first = messages.AddOverideMessage(Wide("one"), 0.0f, &start, nullptr, 7u, nullptr);
  SetRate(10);
  first->Update();
  // Passing the earlier text as the last argument has it faded out. It had 0.9 s left after one
  // update, so the cap cuts it to 0.5 s, and the fade is given the same length.
  COverlayFloatingText* second = messages.AddOverideMessage(Wide("two"), 0.0f, &start, nullptr, 7u, first);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(second, first);
  EXPECT_FLOAT_EQ(first->m_fVisibleTimer, 0.5f) << "capped at 0.5 s";
  const _TFPropertyTask* fade = Task(first, EFOVERLAYPROPERTY_A);
  ASSERT_NE(fade, nullptr);
  EXPECT_FLOAT_EQ(fade->duration, 0.5f);
  EXPECT_EQ(fade->dest, 0.0f);
  EXPECT_FLOAT_EQ(second->m_fVisibleTimer, 1.0f);
  EXPECT_EQ(messages.RemoveMessage(7u, second), 1);
  // The first text taken over by another parent: removing it for the old one does nothing.
  messages.AddOverideMessage(Wide("three"), 0.0f, &start, nullptr, 8u, nullptr);
  COverlayFloatingText* reused = messages.AddOverideMessage(Wide("four"), 0.0f, &start, nullptr, 9u, nullptr);
  ASSERT_EQ(reused, first);
  // The text now belongs to parent 9, so a request for 7 is turned down with 0 and the timer of
  // the new message is left alone. A null text gives 0 too.
  EXPECT_EQ(messages.RemoveMessage(7u, first), 0);
  EXPECT_FLOAT_EQ(first->m_fVisibleTimer, 1.0f);
  EXPECT_EQ(messages.RemoveMessage(7u, nullptr), 0);
}

// --- Pulsing, animated, alpha-tested and inert overlays ------------------------------------------------

namespace {
class Pulsing : public MovingWidgets {
 protected:
  template <class TOverlay, class TClass>
  TOverlay* New(const char* name, unsigned char alpha, unsigned char fade, float time) {
    TOverlay* o = Add(new ("File", 0, 0x1001) TOverlay(), name);
    o->InitNode();
    o->InitPropertiesFromTransform();
    // The loaded alpha, set before PostLoadFixup because that stores it in m_unOriginalAlpha as
    // the value the pulse comes back to.
    o->colour.a = alpha;
    TClass* c = new ("File", 0, 0x1001) TClass();
    c->InitEntityClass();
    c->alphaFade = fade;
    c->pulseTime = time;
    c->AddRef();
    o->entityClass = c;
    return o;
  }
};
}  // namespace

TEST_F(Pulsing, APictureOrTextFallsToItsFadeAndRisesBackOncePerPulse) {
  SetRate(4);  // a quarter of the one-second pulse per draw
  // Half the pulse goes linearly from alpha to fade and the other half back: 100 to 20 passes 60
  // at 0.25 s, reaches 20 at 0.5 s and is at 100 again at 1 s.
  const struct {
    unsigned char alpha, fade;
    std::vector<int> alphas;  // at 0.25, 0.5, 0.75 and 1.0 s, then the restart at 0.25 s
  } rows[] = {
      {100, 20, {60, 20, 60, 100, 60}},
      // A fade above the loaded alpha pulses upwards, kept within 0..127, never wrapped.
      {20, 100, {60, 100, 60, 20, 60}},
      {120, 0, {60, 0, 60, 120, 60}},
  };
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE((int)r.fade);
    const std::string name = "pulse" + std::to_string(n++);
    CPulsingOverlay* picture = New<CPulsingOverlay, CECPulsingOverlay>(name.c_str(), r.alpha, r.fade, 1.0f);
    CPulsingStringOverlay* text =
        New<CPulsingStringOverlay, CECPulsingStringOverlay>((name + "text").c_str(), r.alpha, r.fade, 1.0f);
    for (int pass = 0; pass <= 1; ++pass) picture->PostLoadFixup(world, pass), text->PostLoadFixup(world, pass);
    EXPECT_EQ(picture->m_unOriginalAlpha, r.alpha);
    EXPECT_EQ(PulsingOverlayStep(&picture->m_fFadeTimer, 1.0f, r.alpha, r.fade), r.alphas[0]) << "at 0.25 s";
    // The direct call above moved the timer on by 0.25 s; without this reset the draws would be
    // one step ahead of the table.
    picture->m_fFadeTimer = 0.0f;
    for (size_t i = 0; i < r.alphas.size(); ++i) {
      SCOPED_TRACE(i);
      picture->Render();
      text->Render();
      EXPECT_NEAR(Prop(picture, EFOVERLAYPROPERTY_A) * 127.0f, r.alphas[i], 0.01f);
      EXPECT_NEAR(Prop(text, EFOVERLAYPROPERTY_A) * 127.0f, r.alphas[i], 0.01f);
      EXPECT_EQ(picture->colour.a, r.alphas[i]) << "this draw shows it";
    }
  }
  // The loaded alpha at the start of a pulse.
  float timer = 1.0f;
  CFSystem::deltaTSeconds = 0.0f;
  EXPECT_EQ(PulsingOverlayStep(&timer, 1.0f, 100, 20), 100);
}

TEST_F(MovingWidgets, AnAnimatedPictureStandsStillWhileThePauseMenuShowsAPageButNotDuringTheCountdown) {
  CAnimatedTextureOverlay* o = new ("File", 0, 0x1001) CAnimatedTextureOverlay();
  o->InitNode();
  o->InitPropertiesFromTransform();
  CGameMode_PauseMenu* pause = new ("File", 0, 0x1001) CGameMode_PauseMenu();
  SetRate(10);
  // One picture is drawn through the rows in order, so its time adds up: a running draw adds 0.1 s
  // and a held one nothing. Holding it takes a menu that is active as well as a page such as
  // options; the second row has that page but an inactive menu, and still runs.
  const struct {
    const char* what;
    bool menu;
    int active;
    EPauseMenuPage page;
    float time;  // after the draw
  } rows[] = {
      {"no pause menu", false, 0, EPAUSEMENUPAGE_NOOF, 0.1f},
      {"a pause menu not active", true, 0, EPAUSEMENUPAGE_OPTIONS, 0.2f},
      {"the options page", true, 1, EPAUSEMENUPAGE_OPTIONS, 0.2f},
      {"the exit page", true, 1, EPAUSEMENUPAGE_EXITPAUSE, 0.2f},
      {"the countdown", true, 1, EPAUSEMENUPAGE_321GO, 0.3f},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    g_globalData.m_pxPauseMenu = r.menu ? pause : nullptr;
    pause->m_boActive = r.active;
    pause->m_eCurrentPage = r.page;
    o->Render();
    EXPECT_NEAR(o->m_fRunningTime, r.time, 1e-5f);
    EXPECT_NEAR(Prop(o, EFOVERLAYPROPERTY_TIME), r.time, 1e-5f);
  }
  // Cleared before the release so that the global does not outlive the menu it points at. The
  // picture was not added to the sector, so the test deletes it.
  g_globalData.m_pxPauseMenu = nullptr;
  pause->Release();
  delete o;
}

TEST_F(MovingWidgets, AnAlphaTestedPictureSetsItsTestAndFilterAroundItsDrawAndRestoresThem) {
  CTextureOverlayAlphaThreshold* o = new ("File", 0, 0x1001) CTextureOverlayAlphaThreshold();
  EXPECT_EQ(o->m_un32RenderMode, 2u);
  EXPECT_EQ(o->m_un32AlphaThreshold, 0u);
  o->m_un32RenderMode = 4;
  o->m_un32AlphaThreshold = 30;
  // Starts from values unlike those expected afterwards. The draw leaves 7 with reference 0, not
  // the 1 and 5 set here, so the state goes back to fixed values and not to what the caller had.
  bdSetRenderState(BDRENDERSTATE_ALPHATEST, 1, 5);
  o->Render();
  unsigned int ref = 99;
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ALPHATEST, &ref), 7u);
  EXPECT_EQ(ref, 0u);
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_TEXTUREFILTER, nullptr), 2u);
  delete o;
}

TEST_F(MovingWidgets, AnInfoTextSetNeitherCollectsNorSortsItsChildren) {
  COverlayInfoText* info = Add(new ("File", 0, 0x1001) COverlayInfoText(), "info");
  info->InitNode();
  NewTexture("infochild", info);
  info->nodeFlags.visible = 1;
  // Both passes and an update run with a child present, so a null rootOverlay means that the child
  // was passed over, not that fix-up was skipped.
  for (int pass = 0; pass <= 1; ++pass) info->PostLoadFixup(world, pass);
  info->Update();
  EXPECT_EQ(info->rootOverlay, nullptr);
  EXPECT_EQ(info->m_pxMessageString, nullptr);
}
