// Cameras and the camera context: the list and switching, blends and field-of-view changes over time,
// wobble, and SetupView feeding the display back-end's view.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "cameras_support.h"
#include "feCore/CFCameraContext.h"

using cameratest::Near;
using cameratest::NearMatrix;

namespace {

// One log shared by the logged cameras, built on first use. It outlives a single test, so the
// fixture's SetUp empties it.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// A camera that logs its hooks as "<tag>.<hook>".
class LoggedCamera : public CFCamera {
 public:
  explicit LoggedCamera(const char* tag, unsigned int flags = FCAMERAFLAG_SETFOV | FCAMERAFLAG_SETCLIP | FCAMERAFLAG_UPDATE)
      : CFCamera("CFCamera", flags), tag_(tag) {}
  // The hook is logged before the base runs, so the log gives the order in which hooks are
  // entered.
  void Activate() override {
    Add("activate");
    CFCamera::Activate();
  }
  void Deactivate() override {
    Add("deactivate");
    CFCamera::Deactivate();
  }
  // This hook and the next three log without calling the base class, so whatever the base does in
  // them does not happen for a logged camera.
  void SetAsCurrentCamera() override { Add("current"); }
  void UnsetAsCurrentCamera() override { Add("notcurrent"); }
  void ResetCamera() override { Add("reset"); }
  void Input(float) override { Add("input"); }
  // Passes the step on to the base, which advances the field-of-view change; without that call the
  // tests that step time would see nothing move.
  void Update(float t) override {
    Add("update");
    CFCamera::Update(t);
  }
  void Add(const char* what) { Calls().push_back(tag_ + "." + what); }
  std::string tag_;
};

// Returns the logged hooks separated by single spaces and empties the log, so a call reports what
// happened since the previous one. It gives "" when no hook ran, and may be called just to discard
// earlier entries.
std::string Joined() {
  std::string s;
  for (const std::string& c : Calls()) s += (s.empty() ? "" : " ") + c;
  Calls().clear();
  return s;
}

// The caller owns the reference the new camera starts with and must release it once a context has
// taken its own.
LoggedCamera* NewCamera(const char* tag, unsigned int flags = FCAMERAFLAG_SETFOV | FCAMERAFLAG_SETCLIP | FCAMERAFLAG_UPDATE) {
  return new ("File", 0, 0x100D) LoggedCamera(tag, flags);
}

class Cameras : public cameratest::Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    Calls().clear();
    context = static_cast<CFCameraContext*>(feCreateClass("CFCameraContext"));
    ASSERT_NE(context, nullptr);
    a = NewCamera("A");
    b = NewCamera("B");
    context->AddCamera(a);
    context->AddCamera(b);
    // The context holds them now.
    a->Release();
    b->Release();
    // A at the origin looking along +z; B at (100, 0, 0) turned a quarter about y.
    bmVanillaQuatYRotation(b->transform->orientation, 1.5707964f);
    // B differs from A in both place and direction, so a blend between them shows in position and
    // orientation. After the quarter turn B looks along +x.
    b->transform->position[0] = 100.0f;
  }
  // The test that releases the context itself sets the pointer to null, which keeps it from being
  // released twice here. The context goes before the engine is torn down.
  void TearDown() override {
    if (context) context->Release();
    Engine::TearDown();
  }
  CFCameraContext* context = nullptr;
  // Neither pointer owns a reference after SetUp: the cameras live as long as the context, or
  // someone else, holds them.
  LoggedCamera* a = nullptr;
  LoggedCamera* b = nullptr;
};

// The list is circular with cameraList as its head, so the last camera's next is the head and not
// null. The reference count of 1 is the context's own, since SetUp gave up the creator's.
TEST_F(Cameras, ContextKeepsItsCamerasInOrderWithAReferenceEach) {
  EXPECT_EQ(context->contextFlags, 3u);
  EXPECT_EQ(context->cameraList.next, a);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->next, &context->cameraList);
  EXPECT_EQ(a->cameraContext, context);
  EXPECT_EQ(a->fRefCount, 1);
  char name[32];
  a->GetName(name);
  EXPECT_STREQ(name, "Default Camera");
}

TEST_F(Cameras, SwitchingCallsTheHooksInOrderAndNotAgainForTheSameCamera) {
  context->SetActiveCamera(a, EFCHANGETYPE_NONE, 0.0f);
  EXPECT_EQ(Joined(), "A.activate A.current A.reset");
  context->SetActiveCamera(b, EFCHANGETYPE_NONE, 0.0f);
  EXPECT_EQ(Joined(), "A.notcurrent A.deactivate B.activate B.current B.reset");
  EXPECT_EQ(a->activeCount, 0);
  EXPECT_EQ(b->activeCount, 1);
  EXPECT_EQ(b->blendType, EFCHANGETYPE_NONE);
  // NONE does not move the new camera either.
  EXPECT_EQ(b->transform->position[0], 100.0f);
  // B is already active, so the request is dropped whole: no hooks run, and no blend from B to
  // itself begins even though a type and a length are given.
  context->SetActiveCamera(b, EFCHANGETYPE_LINEAR, 1.0f);
  EXPECT_EQ(Joined(), "");
  EXPECT_EQ(b->blendType, EFCHANGETYPE_NONE);
}

// INSTANT differs from NONE in that it overwrites the new camera's own transform: B moves from x =
// 100 to A's origin and takes A's orientation. The length of 1.0 has no effect.
TEST_F(Cameras, InstantSwitchSnapsToTheOldCamerasView) {
  context->SetActiveCamera(a, EFCHANGETYPE_NONE, 0.0f);
  context->SetActiveCamera(b, EFCHANGETYPE_INSTANT, 1.0f);
  EXPECT_EQ(b->blendType, EFCHANGETYPE_NONE);
  EXPECT_EQ(b->blendCamera, nullptr);
  EXPECT_TRUE(Near(b->transform->position, a->transform->position, 4));
  EXPECT_TRUE(Near(b->transform->orientation, a->transform->orientation, 4));
}

TEST_F(Cameras, BlendOverOneSecondIsHalfwayAtHalfASecondAndEndsAfterIt) {
  context->SetActiveCamera(a, EFCHANGETYPE_NONE, 0.0f);
  context->SetActiveCamera(b, EFCHANGETYPE_EASEINOUT, 1.0f);
  EXPECT_EQ(b->blendCamera, a);
  // The blend holds a second reference on the old camera, so A cannot be destroyed while B still
  // reads its view.
  EXPECT_EQ(a->fRefCount, 2);
  SetFrameSeconds(0.25f);
  context->fUpdate(CFSystem::deltaT60ths);
  context->fUpdate(CFSystem::deltaT60ths);
  EXPECT_FLOAT_EQ(b->blendTimeElapsed, 0.5f);
  // The blended view goes into the static tempTransform, and B's own transform keeps its place at
  // x = 100. While the blend runs, GetViewTransform returns that shared one.
  context->SetupView();
  EXPECT_EQ(fCurrentCamera, b);
  // EASEINOUT at 0.5 is 0.5: the midpoint and the half-way slerp.
  const float mid[3] = {50.0f, 0.0f, 0.0f};
  EXPECT_TRUE(Near(CFCamera::tempTransform.position, mid, 3));
  TBQuaternion half;
  bmVanillaQuatSlerp(half, b->transform->orientation, a->transform->orientation, 0.5f);
  EXPECT_TRUE(Near(CFCamera::tempTransform.orientation, half, 4));
  EXPECT_TRUE(Near(bViewInfo.position, mid, 3));
  EXPECT_EQ(b->GetViewTransform(), &CFCamera::tempTransform);
  // Past the second the blend is over and the old camera let go.
  SetFrameSeconds(0.3f);
  // Elapsed time goes from 0.5 to 0.8, still inside the second; the next update brings it to 1.1
  // and ends the blend.
  context->fUpdate(CFSystem::deltaT60ths);
  EXPECT_NE(b->blendType, EFCHANGETYPE_NONE);
  context->fUpdate(CFSystem::deltaT60ths);
  EXPECT_EQ(b->blendType, EFCHANGETYPE_NONE);
  EXPECT_EQ(b->blendCamera, nullptr);
  EXPECT_EQ(a->fRefCount, 1);
  context->SetupView();
  EXPECT_TRUE(Near(bViewInfo.position, b->transform->position, 3));
}

// A quarter of the way through, each curve gives its own factor, so a blend that ignored its type
// would land on the linear point for all of them.
TEST_F(Cameras, BlendAtAQuarterFollowsItsChangeType) {
  // The expected factors at a quarter are 0.25 for linear, about 0.076 for ease in, 0.383 for ease
  // out and 0.146 for ease in and out. They lie far enough apart that the tolerances below cannot
  // confuse two curves.
  const float pi = 3.14159265f;
  const struct {
    EFChangeType type;
    float factor;
  } cases[] = {
      {EFCHANGETYPE_LINEAR, 0.25f},
      {EFCHANGETYPE_EASEIN, 1.0f - cosf(0.25f * pi / 2.0f)},
      {EFCHANGETYPE_EASEOUT, sinf(0.25f * pi / 2.0f)},
      {EFCHANGETYPE_EASEINOUT, (1.0f - cosf(0.25f * pi)) / 2.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // Cutting back to A is needed on each pass: with B still active the next switch would be
    // ignored as one to the same camera. It also makes the new blend count from zero.
    context->SetActiveCamera(a, EFCHANGETYPE_NONE, 0.0f);
    context->SetActiveCamera(b, c.type, 1.0f);
    ASSERT_EQ(b->blendType, c.type);
    SetFrameSeconds(0.25f);
    context->fUpdate(CFSystem::deltaT60ths);
    ASSERT_FLOAT_EQ(b->blendTimeElapsed, 0.25f);
    context->SetupView();
    // A sits at the origin and B at x = 100, so the blended x is 100 * f.
    const float want[3] = {100.0f * c.factor, 0.0f, 0.0f};
    EXPECT_TRUE(Near(CFCamera::tempTransform.position, want, 3, 0.05f));
    TBQuaternion turned;
    // The slerp here runs from B to A, hence 1 - f: a factor of 0 gives A's orientation and 1
    // gives B's.
    bmVanillaQuatSlerp(turned, b->transform->orientation, a->transform->orientation, 1.0f - c.factor);
    EXPECT_TRUE(Near(CFCamera::tempTransform.orientation, turned, 4, 1e-3f));
  }
}

// At the switch B takes over A's 40 by 30 degrees as its current values and keeps its own 70 as
// the goal, so the picture does not jump in zoom when the blend begins.
TEST_F(Cameras, BlendTakesTheOldFovAndRunsItBackToItsOwn) {
  a->SetFov(40.0f, 30.0f, EFCHANGETYPE_INSTANT, 0.0f);
  context->SetActiveCamera(a, EFCHANGETYPE_NONE, 0.0f);
  context->SetActiveCamera(b, EFCHANGETYPE_LINEAR, 1.0f);
  EXPECT_EQ(b->hFov, 40.0f);
  EXPECT_EQ(b->vFov, 30.0f);
  EXPECT_EQ(b->hFovDesired, 70.0f);
  EXPECT_EQ(b->fovChangeType, EFCHANGETYPE_LINEAR);
}

// A length of zero is finished inside the call itself, for blends, field-of-view changes and
// wobble alike; no update has to run first.
TEST_F(Cameras, ChangesOfNoLengthCompleteAtOnce) {
  context->SetActiveCamera(a, EFCHANGETYPE_NONE, 0.0f);
  context->SetActiveCamera(b, EFCHANGETYPE_LINEAR, 0.0f);
  EXPECT_EQ(b->blendType, EFCHANGETYPE_NONE);
  EXPECT_EQ(b->blendCamera, nullptr);
  context->SetupView();
  EXPECT_TRUE(Near(bViewInfo.position, b->transform->position, 3));

  b->SetFov(50.0f, 40.0f, EFCHANGETYPE_EASEIN, 0.0f);
  EXPECT_EQ(b->hFov, 50.0f);
  EXPECT_EQ(b->vFov, 40.0f);
  EXPECT_EQ(b->fovChangeType, EFCHANGETYPE_NONE);

  context->Wobble(5.0f, 1.0f, EFCAMERAWOBBLE_HORIZONTAL, 2.0f);
  SetFrameSeconds(0.1f);
  context->fUpdate(CFSystem::deltaT60ths);
  // The offset has to be non-zero at this point, or the check for rest below would pass without
  // the second Wobble having cleared anything.
  EXPECT_NE(context->wobbleVector[0], 0.0f);
  context->Wobble(5.0f, 0.0f, EFCAMERAWOBBLE_RANDOM, 2.0f);
  EXPECT_EQ(context->wobbleStyle, EFCAMERAWOBBLE_NONE);
  // At rest the offset is zero with a w of 1, not four zeros.
  const float rest[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  EXPECT_TRUE(Near(context->wobbleVector, rest, 4));
  context->fUpdate(CFSystem::deltaT60ths);
  EXPECT_TRUE(Near(context->wobbleVector, rest, 4));
}

// The length passed to SetFov is in the same unit as Update's step. Halfway through 60, the
// horizontal angle is 80 on its way from 70 to 90, and the vertical one 30 on its way from 0 to
// 60.
TEST_F(Cameras, FovChangeRunsInTheUpdatesTimeStep) {
  context->SetActiveCamera(a, EFCHANGETYPE_NONE, 0.0f);
  a->SetFov(90.0f, 60.0f, EFCHANGETYPE_LINEAR, 60.0f);
  EXPECT_EQ(a->hFov, 70.0f);
  a->Update(30.0f);
  EXPECT_FLOAT_EQ(a->hFov, 80.0f);
  EXPECT_FLOAT_EQ(a->vFov, 30.0f);
  a->Update(30.0f);
  // Exact equality holds because a finished change ends on the wanted value, with no rounding left
  // over from the steps.
  EXPECT_EQ(a->hFov, 90.0f);
  EXPECT_EQ(a->fovChangeType, EFCHANGETYPE_NONE);
  context->SetupView();
  // Cameras keep their angles in degrees while the back-end's view holds radians, hence the factor
  // of pi / 180.
  EXPECT_NEAR(bViewInfo.xFov, 90.0f * 0.017453292f, 1e-5f);
  EXPECT_NEAR(bViewInfo.yFov, 60.0f * 0.017453292f, 1e-5f);
}

// A negative vertical angle asks for one worked out from the horizontal angle. The back-end
// computes in radians, so the expected value is converted both ways.
TEST_F(Cameras, NegativeVerticalFovIsDerivedByTheBackEnd) {
  a->SetFov(80.0f, -1.0f, EFCHANGETYPE_INSTANT, 0.0f);
  EXPECT_NEAR(a->vFov, bdCalcVerticalFOV(80.0f * 0.017453292f, 0.0f, 0.0f) * 57.29578f, 1e-4f);
  EXPECT_GT(a->vFov, 0.0f);
}

TEST_F(Cameras, CameraWithoutSetFovIgnoresChangesAndResetsTheBackEndFov) {
  LoggedCamera* fixed = NewCamera("F", FCAMERAFLAG_UPDATE);
  context->AddCamera(fixed);
  fixed->Release();
  // Puts values in the back-end that differ from the default, so that the reset on activation can
  // be seen: 1.2217305 is 70 degrees in radians.
  bdSetFOV(0.5f, 0.4f);
  fixed->SetFov(100.0f, 80.0f, EFCHANGETYPE_LINEAR, 10.0f);
  context->SetActiveCamera(fixed, EFCHANGETYPE_NONE, 0.0f);
  EXPECT_NEAR(bViewInfo.xFov, 1.2217305f, 1e-6f);
  // The step of 20 is longer than the change's 10, yet the angle stays at 70 and the change stays
  // pending: without FCAMERAFLAG_SETFOV it is recorded but not advanced.
  fixed->Update(20.0f);
  EXPECT_EQ(fixed->hFov, 70.0f);
  EXPECT_EQ(fixed->fovChangeType, EFCHANGETYPE_LINEAR);
}

// W is never made active and still gets input and updates through FCAMERAFLAG_UPDATEALWAYS. B is
// inactive with plain FCAMERAFLAG_UPDATE and gets neither. The calls follow the list's order, with
// input and update as separate passes.
TEST_F(Cameras, InputAndUpdateReachTheCamerasThatWantThem) {
  LoggedCamera* always = NewCamera("W", FCAMERAFLAG_UPDATEALWAYS);
  context->AddCamera(always);
  always->Release();
  context->SetActiveCamera(a, EFCHANGETYPE_NONE, 0.0f);
  // Throws away the hooks logged by the switch, leaving the input and update calls to compare.
  Joined();
  context->fInput(1.0f);
  context->fUpdate(1.0f);
  EXPECT_EQ(Joined(), "A.input W.input A.update W.update");
}

TEST_F(Cameras, SetupViewFeedsTheBackEndsView) {
  b->SetClipPlanes(5.0f, 2000.0f);
  context->SetActiveCamera(b, EFCHANGETYPE_NONE, 0.0f);
  context->SetupView();
  const float pos[3] = {100.0f, 0.0f, 0.0f};
  EXPECT_TRUE(Near(bViewInfo.position, pos, 3));
  TBMatrix inv;
  // The view's rotation is the inverse of the camera's orientation, because it takes world space
  // into camera space.
  bmVanillaQuatInvToMatrix(inv, b->transform->orientation);
  EXPECT_TRUE(NearMatrix(bViewInfo.rotMatrix, inv));
  EXPECT_EQ(bViewInfo.nearClip, 5.0f);
  EXPECT_EQ(bViewInfo.farClip, 2000.0f);
  EXPECT_NEAR(bViewInfo.xFov, 70.0f * 0.017453292f, 1e-6f);
  // A point straight ahead of the camera lies on the view's axis, in front of it (-z in view space).
  const float ahead[4] = {200.0f, 0.0f, 0.0f, 1.0f};
  float v[4];
  bdXFormWorldToView(v, ahead, 1);
  EXPECT_NEAR(v[0], 0.0f, 1e-3f);
  EXPECT_NEAR(v[1], 0.0f, 1e-3f);
  EXPECT_NEAR(v[2], -100.0f, 1e-3f);
}

TEST_F(Cameras, WobbleOffsetsTheViewInCameraSpaceAndDecays) {
  context->SetActiveCamera(b, EFCHANGETYPE_NONE, 0.0f);
  context->Wobble(-4.0f, 1.0f, EFCAMERAWOBBLE_HORIZONTAL, 1.0f);
  // The sign of the amplitude is dropped: -4 is kept as 4.
  EXPECT_EQ(context->wobbleAmplitude, 4.0f);
  SetFrameSeconds(0.25f);
  context->fUpdate(CFSystem::deltaT60ths);
  // The amplitude falls linearly over the wobble's length: after 0.25 of 1 second it is 4 x 0.75 =
  // 3.
  EXPECT_FLOAT_EQ(context->wobbleAmplitude, 3.0f);
  EXPECT_NEAR(context->wobbleVector[0], 3.0f, 1e-5f);  // sin(quarter turn) x 3
  context->SetupView();
  // B's right axis is its x axis turned a quarter about y: the offset moves the view along it.
  TBVector right;
  bmVanillaQuatToRightVector(right, b->transform->orientation);
  const float want[3] = {100.0f + 3.0f * right[0], 3.0f * right[1], 3.0f * right[2]};
  EXPECT_TRUE(Near(bViewInfo.position, want, 3, 1e-4f));
  // Three more updates bring the elapsed time to exactly 1 second, where the wobble still counts
  // as running; it takes the fifth update, past the end, to stop it and clear the offset.
  for (int i = 0; i < 3; ++i) context->fUpdate(CFSystem::deltaT60ths);
  EXPECT_EQ(context->wobbleStyle, EFCAMERAWOBBLE_HORIZONTAL);
  context->fUpdate(CFSystem::deltaT60ths);
  EXPECT_EQ(context->wobbleStyle, EFCAMERAWOBBLE_NONE);
  EXPECT_EQ(context->wobbleAmplitude, 0.0f);
  EXPECT_EQ(context->wobbleVector[0], 0.0f);
}

TEST_F(Cameras, RandomWobbleMovesInXAndYOnly) {
  // A fixed seed makes the random offsets the same on every run, so the final inequality cannot
  // fail by chance.
  bmVanillaSRand(1234);
  context->Wobble(10.0f, 2.0f, EFCAMERAWOBBLE_RANDOM, 1.0f);
  SetFrameSeconds(0.1f);
  for (int i = 0; i < 5; ++i) {
    context->fUpdate(CFSystem::deltaT60ths);
    EXPECT_EQ(context->wobbleVector[2], 0.0f);
    // The bound is the amplitude after this update's decay, not the 10 the wobble started with.
    EXPECT_LE(fabsf(context->wobbleVector[0]), context->wobbleAmplitude);
    EXPECT_LE(fabsf(context->wobbleVector[1]), context->wobbleAmplitude);
  }
  EXPECT_NE(context->wobbleVector[0], context->wobbleVector[1]);
}

TEST_F(Cameras, DestroyedActiveCameraLeavesNoActiveOrCurrentCamera) {
  context->SetActiveCamera(b, EFCHANGETYPE_NONE, 0.0f);
  context->SetupView();
  EXPECT_EQ(fCurrentCamera, b);
  // This gives up the context's reference, the last one, so B is destroyed while active. Its
  // destruction must clear both the context's and the global pointer and unlink it from the list;
  // b itself dangles from here on.
  b->Release();
  EXPECT_EQ(context->activeCamera, nullptr);
  EXPECT_EQ(fCurrentCamera, nullptr);
  EXPECT_EQ(context->cameraList.next, a);
  EXPECT_EQ(a->next, &context->cameraList);
}

TEST_F(Cameras, CameraHeldElsewhereOutlivesItsContext) {
  // The extra reference keeps A alive when the context drops its own.
  a->AddRef();
  context->SetActiveCamera(a, EFCHANGETYPE_NONE, 0.0f);
  context->Release();
  context = nullptr;
  // A camera whose context has gone is deactivated, loses its back pointer and is linked to
  // itself, so no link into the destroyed list remains.
  EXPECT_EQ(a->cameraContext, nullptr);
  EXPECT_EQ(a->activeCount, 0);
  EXPECT_EQ(a->next, a);
  a->Release();
}

TEST_F(Cameras, ReplicaCopiesSettingsAndSharesForeignTransforms) {
  a->SetFov(50.0f, 40.0f, EFCHANGETYPE_INSTANT, 0.0f);
  a->SetClipPlanes(1.0f, 99.0f);
  a->transform->position[1] = 7.0f;
  // A null argument makes a new camera, which the caller must release. Since A uses its built-in
  // transform, the copy gets the values in its own built-in one and not a pointer into A.
  CFCamera* copy = a->ReplicateCamera(nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->hFov, 50.0f);
  EXPECT_EQ(copy->clipFarDist, 99.0f);
  EXPECT_EQ(copy->transform, &copy->cameraTransform);
  EXPECT_EQ(copy->transform->position[1], 7.0f);
  CFTransform* shared = new ("File", 0, 0x100D) CFTransform(FTRANSFORMFLAG_ORIENTATION);
  a->SetTransform(shared);
  // Passing an existing camera overwrites it in place. The transform now comes from outside A, so
  // it is shared: the three hard references are the creator's, A's and the copy's.
  a->ReplicateCamera(copy);
  EXPECT_EQ(copy->transform, shared);
  EXPECT_EQ(shared->hardRefCount, 3);
  copy->Release();
  // Pointing A back at its built-in transform gives up A's reference, which leaves the creator's
  // for the release below.
  a->SetTransform(&a->cameraTransform);
  shared->Release(EFREFTYPE_HARD);
}

TEST_F(Cameras, TransformSquaredDistanceToTheCurrentCamera) {
  CFTransform t(FTRANSFORMFLAG_ORIENTATION);
  t.position[2] = 30.0f;
  // With no current camera the distance is 0.
  EXPECT_EQ(t.GetCameraSquaredDist(), 0.0f);
  context->SetActiveCamera(b, EFCHANGETYPE_NONE, 0.0f);
  context->SetupView();
  // From (0, 0, 30) to B at (100, 0, 0) the squared distance is 10000 + 900 = 10900. The call also
  // stores it in squaredCameraDist.
  EXPECT_FLOAT_EQ(t.GetCameraSquaredDist(), 100.0f * 100.0f + 30.0f * 30.0f);
  EXPECT_FLOAT_EQ(t.squaredCameraDist, 100.0f * 100.0f + 30.0f * 30.0f);
}

}  // namespace
