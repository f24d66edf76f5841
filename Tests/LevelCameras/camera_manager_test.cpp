// The camera manager: cuts, blends that degrade to cuts, timed cameras, hold state, views without a
// camera, and the camera family's script actions and condition.
#include "camera_support.h"

using namespace cameratest;
using gametest::Nd;

namespace {

// SetUp in CameraTest puts deltaTSeconds back to 1/60 before each test, so a test here may change
// the frame time without restoring it.
class CameraManager : public CameraTest {};

// The camera's setup and reset calls, counted.
class CountingCamera : public CCameraBase {
 public:
  CountingCamera() : CCameraBase("CameraBase") {}
  // Records the arguments, then passes them on to the base class, so a counted camera is still set
  // up like a plain one.
  void SetupCamera(int keep, int initial) override {
    ++setups;
    lastKeep = keep;
    lastInitial = initial;
    CCameraBase::SetupCamera(keep, initial);
  }
  // This override and the next count the call without forwarding it to the base, so the camera
  // itself does not react.
  void ForceRotateBehind() override { ++behind; }
  void TargetTeleported() override { ++teleports; }
  // The -1 values differ from the 0 and 1 the tests look for, so a check on them cannot pass
  // before SetupCamera has run.
  int setups = 0, lastKeep = -1, lastInitial = -1, behind = 0, teleports = 0;
};
class CountingNode : public CCameraBaseNode {
 public:
  CFCamera* CreateCamera() override { return new ("File", 0, 0x1001) CountingCamera(); }
  // The cast is unchecked: it holds as long as m_pxCamera is the object that CreateCamera above
  // returned.
  CountingCamera* Counting() { return static_cast<CountingCamera*>(m_pxCamera); }
};

// Returns what the manager returns, the node that was active before the switch. The 1.0f stands
// where the blend test passes the 2.0f that ends up in m_fLerpTime.
CCameraBaseNode* Cut(CCameraManager* m, CCameraBaseNode* node) {
  return m->SwitchToCamera(node, EPSESWITCH_CAM_TYPE_CUT, EPSEBLEND_METHOD_CONSTANT, 1.0f, 0, 0, 0, 0, 0);
}

}  // namespace

TEST_F(CameraManager, ACutMakesTheNodeTheViewAndReturnsTheOneBefore) {
  CountingNode* a = Camera<CountingNode>("a");
  CountingNode* b = Camera<CountingNode>("b");
  EXPECT_EQ(Cut(cameras, a), nullptr);
  EXPECT_EQ(cameras->m_pxActiveCamera, a);
  EXPECT_EQ(a->Counting()->setups, 2) << "set up before and after the activation";
  // Each set-up overwrites these two, so they show the arguments of the second call.
  EXPECT_EQ(a->Counting()->lastKeep, 0);
  EXPECT_EQ(a->Counting()->lastInitial, 1);
  EXPECT_EQ(a->nodeFlags.enabled, 1u);
  EXPECT_EQ(a->pollFlags.update, 1u);
  EXPECT_EQ(a->m_pxCamera->m_pxCameraFlags.boActive, 1u);
  EXPECT_EQ(level->cameraContext->activeCamera, a->camera);
  // The cut raises this flag and PostUpdate lowers it again, so the request lasts until the end of
  // the frame's update.
  EXPECT_EQ(cameras->m_boForceLODUpdate, 1);
  cameras->PostUpdate();
  EXPECT_EQ(cameras->m_boForceLODUpdate, 0);
  EXPECT_EQ(Cut(cameras, b), a);
  EXPECT_EQ(cameras->m_pxLastCamera, a);
  EXPECT_EQ(a->nodeFlags.enabled, 0u) << "the camera left is switched off";
  EXPECT_EQ(a->pollFlags.update, 0u);
  EXPECT_EQ(a->m_pxCamera->m_pxCameraFlags.boActive, 0u);
  EXPECT_TRUE(cameras->IsCurrentCamera(b, 0));
  EXPECT_FALSE(cameras->IsCurrentCamera(nullptr, 0));
  EXPECT_EQ(Cut(cameras, nullptr), b) << "a null node changes nothing";
  EXPECT_EQ(cameras->ActivateCamera(nullptr), b);
  cameras->ForceActiveCameraBehindTarget();
  // The null switches above left b active, so the request reaches b's camera.
  EXPECT_EQ(static_cast<CountingNode*>((CCameraBaseNode*)b)->Counting()->behind, 1);
}

TEST_F(CameraManager, ABlendWithoutATransitionCameraIsACutAndWithOneRunsThroughIt) {
  CountingNode* a = Camera<CountingNode>("a");
  CountingNode* b = Camera<CountingNode>("b");
  Cut(cameras, a);
  cameras->SwitchToCamera(b, EPSESWITCH_CAM_TYPE_BLEND, EPSEBLEND_METHOD_FAST_TO_SLOW, 2.0f, 1, 0, 1, 0, 0);
  EXPECT_EQ(cameras->m_pxActiveCamera, b);
  // Two set-ups are the mark of a cut, as in the test before; a completed transition further down
  // adds one.
  EXPECT_EQ(b->Counting()->setups, 2);
  EXPECT_EQ(cameras->m_pxTargetCamera, nullptr);
  // With a registered transition camera the view is the transition until it completes.
  CTransitionCameraNode* t = Camera<CTransitionCameraNode>("transition");
  cameras->RegisterTransitionCamera(t);
  // A null registration is ignored and does not drop the node registered before it.
  cameras->RegisterTransitionCamera(nullptr);
  EXPECT_EQ(cameras->m_pxTransitionCamera, t);
  // The call returns b, the view being left, although the view it puts in place is the transition
  // node and not a.
  EXPECT_EQ(cameras->SwitchToCamera(a, EPSESWITCH_CAM_TYPE_BLEND, EPSEBLEND_METHOD_FAST_TO_SLOW, 2.0f, 1, 0, 1, 0, 0), b);
  EXPECT_EQ(cameras->m_pxActiveCamera, t);
  EXPECT_EQ(cameras->m_pxTargetCamera, a);
  CTransitionCamera* blend = t->TransitionCamera();
  EXPECT_EQ(blend->m_pxOriginalCamera, b);
  EXPECT_EQ(blend->m_pxTargetCamera, a);
  EXPECT_EQ(blend->m_eBlendToNewCameraMethod, EPSEBLEND_METHOD_FAST_TO_SLOW);
  EXPECT_FLOAT_EQ(blend->m_fLerpTime, 2.0f);
  // While the blend runs, its destination already counts as current or target; b, where it
  // started, no longer does.
  EXPECT_TRUE(cameras->IsCurrentOrTargetCamera(a));
  EXPECT_FALSE(cameras->IsCurrentOrTargetCamera(b));
  // The count is taken once the blend has begun, so the difference below is what
  // CompleteTransition adds by itself: one set-up with keep 1 and initial 0, where a cut ends with
  // 0 and 1.
  const int setups = a->Counting()->setups;
  cameras->CompleteTransition();
  EXPECT_EQ(cameras->m_pxActiveCamera, a);
  EXPECT_EQ(a->Counting()->setups, setups + 1);
  EXPECT_EQ(a->Counting()->lastKeep, 1) << "the orientation is kept unless the camera left asks a reset";
  EXPECT_EQ(a->Counting()->lastInitial, 0);
  // An unknown switch type changes nothing but the last camera.
  cameras->SwitchToCamera(b, (EPSESwitchCamType)7, EPSEBLEND_METHOD_CONSTANT, 1.0f, 0, 0, 0, 0, 0);
  EXPECT_EQ(cameras->m_pxActiveCamera, a);
  // Unregistering takes effect when it names the registered node: null leaves t in place, t itself
  // clears it.
  cameras->UnRegisterTransitionCamera(nullptr);
  EXPECT_EQ(cameras->m_pxTransitionCamera, t);
  cameras->UnRegisterTransitionCamera(t);
  EXPECT_EQ(cameras->m_pxTransitionCamera, nullptr);
}

TEST_F(CameraManager, ATimedCameraHandsBackWithItsOwnSettingsAfterItsTime) {
  CECCameraBase* timed = nullptr;
  CCameraBaseNode* before = Camera("before");
  CCameraBaseNode* shot = Camera("shot", &timed);
  timed->timedCamera = 1;
  timed->time = 2.0f;
  // This is read from the camera being left: it decides how the view is handed back, not how the
  // shot is entered.
  timed->switchMethod = EPSESWITCH_CAM_TYPE_CUT;
  timed->blendHoldGameObjects = 1;
  timed->blendHoldPlayer = 1;  // the cut back uses the timed camera's holds: none of the node's own
  // This cut has to come first, because the timed camera returns to whichever node was active
  // before it.
  Cut(cameras, before);
  Cut(cameras, shot);
  EXPECT_EQ(cameras->m_boUpdateTimer, 1);
  EXPECT_NEAR(cameras->m_fTimer, 2.0f - 1.0f / 60.0f, 1e-6f) << "the frame of the cut counts at once";
  // With half-second frames the timer goes from about 1.983 to 1.483, 0.983 and 0.483, so the shot
  // survives three updates. The fourth would take it to about -0.017 and hands the view back.
  CFSystem::deltaTSeconds = 0.5f;
  for (int frame = 0; frame < 3; ++frame) {
    cameras->Update();
    EXPECT_EQ(cameras->m_pxActiveCamera, shot) << frame;
  }
  cameras->Update();
  EXPECT_EQ(cameras->m_pxActiveCamera, before);
  EXPECT_EQ(cameras->m_boUpdateTimer, 0);
  // The timer is set to zero at the hand-over and does not keep the small negative remainder.
  EXPECT_EQ(cameras->m_fTimer, 0.0f);
  // With a next camera the hand-over goes there instead.
  CCameraBaseNode* next = Camera("next");
  timed->hasNextCamera = 1;
  // Both the CRC and the pointer are filled in by hand, since this test runs no PostLoadFixup to
  // resolve the reference.
  timed->nextCamera.nodeCrc = gametest::N("next");
  timed->nextCamera.nodePtr = next;
  Cut(cameras, shot);
  // The cut above took its own half second off, leaving 1.5, so one frame of 2 seconds is enough
  // to run the timer out.
  CFSystem::deltaTSeconds = 2.0f;
  cameras->Update();
  EXPECT_EQ(cameras->m_pxActiveCamera, next);
}

TEST_F(CameraManager, HoldStateFollowsTheCameraAndAViewWithoutACameraClearsIt) {
  CECCameraBase* holding = nullptr;
  CCameraBaseNode* cutscene = Camera("cutscene", &holding);
  CCameraBaseNode* free = Camera("free");
  // Game objects and the player held: the mask keeps only the NPC and spline-manager bits.
  cutscene->m_pxCamera->m_pxHoldStateFlags.boHoldGameObjects = 1;
  cutscene->m_pxCamera->m_pxHoldStateFlags.boHoldPlayer = 1;
  Cut(cameras, cutscene);
  // The whole word is compared, 0xD0000000, so the bits below the top four must be clear as well
  // as the one missing among them.
  EXPECT_EQ(Holds(), 0x80000000u | 0x40000000u | 0x10000000u);
  EXPECT_EQ(Holds() & LEVEL_UPDATE_FLAG_PLAYER, 0u);
  Cut(cameras, free);
  // The mask is worked out afresh from the camera being entered, so the holds of the one before do
  // not linger.
  EXPECT_EQ(Holds(), 0xFFFFFFFFu) << "a camera without holds restores all four";
  // Every hold: nothing of the four runs.
  TCameraHoldFlags all;
  // 0xF8000000 sets the top five bits of the word. The mask function is called directly, with no
  // camera switch involved.
  all.allFlags = 0xF8000000u;
  EXPECT_EQ(CameraHoldStateMask(all), 0u);
  // A node without a camera is a view: the hold state is cleared.
  Cut(cameras, cutscene);
  // The node is added without the InitialiseFromStructure call that Camera() makes, which leaves
  // it with no camera.
  CCameraBaseNode* view = AddBare(new ("File", 0, 0x1001) CCameraBaseNode(), "view");
  cameras->ActivateCamera(view);
  EXPECT_EQ(cameras->m_pxActiveCamera, view);
  EXPECT_EQ(Holds(), 0xFFFFFFFFu);
  EXPECT_EQ(g_globalData.m_boSupressRoomSectorLoading, 0);
}

TEST_F(CameraManager, ActivationActionsRunWholeAndATeleportedTargetResetsTheCamera) {
  CountingNode* a = Camera<CountingNode>("a");
  CCameraBaseNode* b = Camera("b");
  CFWorldNode* marker = AddBare(new ("File", 0, 0x1001) CFWorldNode(EFWORLDNODETYPE_REFPOINT, EFWORLDNODESUBTYPE_FIRST),
                                "marker");
  marker->InitNode();
  a->m_pxCamera->SetTarget(marker);
  Cut(cameras, a);
  // The test raises the flag by hand without moving the marker, so the flag and not a distance is
  // what the check reacts to.
  marker->transform->flags.teleported = 1;
  cameras->CheckCameraTargetTeleportation();
  EXPECT_EQ(a->Counting()->teleports, 1);
  Cut(cameras, b);
  // b was given no target in this test, so the check also runs here with an active camera that has
  // none set.
  cameras->CheckCameraTargetTeleportation();
  EXPECT_EQ(a->Counting()->teleports, 1) << "only the active camera is told";
}

TEST_F(CameraManager, TheScriptActionsAndTheCondition) {
  CECCameraBase* timedSettings = nullptr;
  CCameraBaseNode* a = Camera("a", &timedSettings);
  CCameraBaseNode* b = Camera("b");
  timedSettings->timedCamera = 1;
  timedSettings->time = 5.0f;
  Cut(cameras, a);
  const float timer = cameras->m_fTimer;
  // Naming the active camera does nothing: no set-up, no new timer.
  RunAction(E("SwitchToCamera").Set("camera", {Nd("a")}).Set("blendTime", {1}));
  // The first cut had no camera before it, so this is still null; a switch from a to itself would
  // have left a here.
  EXPECT_EQ(cameras->m_pxLastCamera, nullptr);
  EXPECT_EQ(cameras->m_fTimer, timer);
  // No transition camera is registered, so b is the view at once even if the action asks for a
  // blend.
  RunAction(E("SwitchToCamera").Set("camera", {Nd("b")}).Set("blendTime", {1}));
  EXPECT_EQ(cameras->m_pxActiveCamera, b);
  EXPECT_EQ(Test(E("IsCameraActive").Set("camera", {Nd("b")})), 1);
  EXPECT_EQ(Test(E("IsCameraActive").Set("camera", {Nd("a")})), 0);
  // A name that is not in the world makes the condition false.
  EXPECT_EQ(Test(E("IsCameraActive").Set("camera", {Nd("nowhere")})), 0);
  // This action names its node in cameraNode, where SwitchToCamera uses camera.
  RunAction(E("ActivateCamera").Set("cameraNode", {Nd("a")}));
  EXPECT_EQ(cameras->m_pxActiveCamera, a);
  // The stack actions parse and change nothing.
  for (const char* name : {"PushCamera", "PushOneShotCamera", "PopCamera"}) {
    // The arguments name b and a time, so an action that did take effect would show as a change of
    // the active camera.
    RunAction(E(name).Set("cameraNode", {Nd("b")}).Set("timedCamera", {1}).Set("time", {3}));
    EXPECT_EQ(cameras->m_pxActiveCamera, a) << name;
  }
  // The action works on the camera it names, here b, while a stays the view. It has to write the
  // current state and hFov alike.
  RunAction(E("SetCameraFOV").Set("camera", {Nd("b")}).Set("fov", {45}));
  EXPECT_FLOAT_EQ(b->m_pxCamera->m_xCurrentState.fFoV, 45.0f);
  EXPECT_FLOAT_EQ(b->m_pxCamera->hFov, 45.0f);
  RunAction(E("SetCameraTarget").Set("camera", {Nd("b")}).Set("target", {Nd("player")}));
  EXPECT_EQ(b->m_pxCamera->m_pxTarget, (CFWorldNode*)player);
  // Setting a target also switches tracking on and marks it as tracking a node.
  EXPECT_EQ(b->m_pxCamera->m_pxCameraFlags.boTrack, 1u);
  EXPECT_EQ(b->m_pxCamera->m_pxCameraFlags.boTrackTypeNode, 1u);
}

TEST_F(CameraManager, TheTrackingStateActionTestsTheClassById) {
  CCameraBaseNode* plain = Camera("plain");
  // The node class is the same as for plain; the entity class alone differs, and that is what the
  // action tests.
  CCameraBaseNode* chase = Camera<CCameraBaseNode, CECChaseCamera>("chase");
  CCameraBaseNode* other = Add(new ("File", 0, 0x1001) CCameraBaseNode(), "other", {0});  // not a camera class
  other->InitialiseFromStructure(nullptr);
  // The flip starts on everywhere, so a row can tell a flag that was kept from one that was
  // cleared.
  for (CCameraBaseNode* n : {plain, chase, other}) n->m_pxCamera->m_pxCameraFlags.boFlipTrackOrientation = 1;
  // The rows run in order on the same nodes, so each starts from what the last one left. The first
  // plain row asks for flip 0 with track 0 and the flip stays 1; the second asks for flip 0 with
  // track 1 and it drops to 0.
  const struct Row {
    const char* node;
    int track, flip;
    unsigned int trackAfter, flipAfter;
  } rows[] = {
      {"plain", 0, 0, 0, 1},  // track 0 keeps the flip
      {"plain", 1, 0, 1, 0},
      {"chase", 1, 1, 1, 1},  // a class derived from the camera base (id 166)
      {"other", 0, 0, 1, 1},  // not a camera class: untouched
  };
  // With both flags on beforehand, the last row's request for 0 and 0 would show at once if the
  // action touched this node.
  other->m_pxCamera->m_pxCameraFlags.boTrack = 1;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.node);
    RunAction(E("SetCameraTrackingState").Set("camera", {Nd(r.node)}).Set("track", {(double)r.track})
                  .Set("flipTrackingOrientation", {(double)r.flip}));
    CCameraBase* c = dynamic_cast<CCameraBaseNode*>((CFWorldNode*)level->FindNodeByCrc(gametest::N(r.node), nullptr, 1))->m_pxCamera;
    EXPECT_EQ(c->m_pxCameraFlags.boTrack, r.trackAfter);
    EXPECT_EQ(c->m_pxCameraFlags.boFlipTrackOrientation, r.flipAfter);
  }
}
