// The camera actor resource, the actor camera and the cutscene camera node: loading "cameranode",
// the placement and zoom they report, camera cuts, and a cutscene driven by its camera actor.
#include <math.h>

#include "../Actors/actorfix.h"
#include "Cameras/CActorCamera.h"
#include "Cameras/CCameraActorResource.h"
#include "Cameras/CCutsceneCameraNode.h"
#include "Cameras/CCutsceneManager.h"
#include "qexp_CutsceneCamera.h"
#include "Game/CGlobalData.h"
#include "bKernel/crc.h"

using namespace actorfix;

namespace {

// A camera actor whose take of 10 frames moves "cameranode" (or a node of another name) 100 along x
// at x scale 0.5.
ActorDesc CameraActorDesc(bool withCameraNode) {
  CamActorTake take;
  take.position = {Key(0, 0, 0, 0), Key(10, 100, 0, 0)};
  // Both keys hold the same scale, so the zoom stays constant while the position moves and the two
  // can be checked apart.
  take.scale = {Key(0, 0.5f, 1, 1), Key(10, 0.5f, 1, 1)};
  return CamActorDesc(take, withCameraNode);
}

// LoadCamera builds a package, loads a camera actor from it and leaves the result in loaded and
// the captured stderr in log. It doesn't assert success, so the failing load can be tested too.
// The caller owns the returned resource and deletes it.
class CameraActor : public ActorTest {
 protected:
  CCameraActorResource* LoadCamera(bool withCameraNode) {
    Load(CameraActorDesc(withCameraNode));
    CCameraActorResource* r = new ("File", 0, 0x1001) CCameraActorResource(0, bkStringCRC("act", 0));
    testing::internal::CaptureStderr();
    // Load above has just added the package, so the last one in the list is the one to read.
    loaded = r->Load(packages_.back());
    log = testing::internal::GetCapturedStderr();
    return r;
  }
  int loaded = 0;
  std::string log;
};

}  // namespace

TEST_F(CameraActor, WithoutCameranodeItFailsToLoadAndTheCameraStaysAtTheIdentityWith70Degrees) {
  CCameraActorResource* r = LoadCamera(false);
  EXPECT_EQ(loaded, 0);
  EXPECT_FALSE(r->IsLoaded());
  EXPECT_NE(log.find("no node \"cameranode\""), std::string::npos) << log;
  // An actor that never loaded counts as ended, so code waiting for its animation isn't held up.
  EXPECT_EQ(r->AnimEnded(), 1);
  CActorCamera camera;
  camera.m_cameraActor = r;
  // Moved off the origin first, so that the 0 expected below can only come from the call writing
  // the identity.
  camera.transform->position[0] = 5.0f;
  camera.ReadInfoFromActor();
  EXPECT_EQ(camera.transform->position[0], 0.0f);
  EXPECT_EQ(camera.transform->orientation[3], 1.0f);
  EXPECT_FLOAT_EQ(camera.hFov, 70.0f);
  delete r;
}

TEST_F(CameraActor, TheNodesXScaleIsTheZoomAndTheAnimationEndsTheTake) {
  CCameraActorResource* r = LoadCamera(true);
  ASSERT_EQ(loaded, 1) << log;
  CCutsceneCameraNode node;
  node.m_pxCameraActor = r;
  // A null pivot plays the take about the world origin.
  node.StartCameraAnim(bkStringCRC("take", 0), nullptr);
  EXPECT_EQ(r->AnimEnded(), 0);
  CActorCamera camera;
  camera.m_cameraActor = r;
  camera.ResetCamera();
  // 70 degrees times the x scale of 0.5 gives 35.
  EXPECT_FLOAT_EQ(camera.hFov, 35.0f) << "x scale 0.5";
  EXPECT_NEAR(camera.transform->position[0], 0.0f, 0.5f) << "about the world origin without a pivot";
  r->Update(10.0f);  // half the take: frames advance half a frame a sixtieth
  camera.ReadInfoFromActor();
  // 10 sixtieths are 5 of the 10 frames, so x is half of 100.
  EXPECT_NEAR(camera.transform->position[0], 50.0f, 1.0f);
  EXPECT_EQ(r->AnimEnded(), 0);
  // 22 sixtieths in all make 11 frames, past the take's 10, so it has ended.
  r->Update(12.0f);
  EXPECT_EQ(r->AnimEnded(), 1);
  // From a pivot the take plays relative to it.
  CFTransform pivot(0u);
  pivot.position[2] = 40.0f;
  node.StartCameraAnim(bkStringCRC("take", 0), &pivot);
  camera.ReadInfoFromActor();
  EXPECT_NEAR(camera.transform->position[2], 40.0f, 1e-3f);
  camera.Deactivate();
  EXPECT_FLOAT_EQ(camera.hFov, 70.0f);
  EXPECT_EQ(camera.vFov, 0.0f);
  // The node lives until the end of the test, so its pointer is cleared before the actor it names
  // is deleted.
  node.m_pxCameraActor = nullptr;
  delete r;
}

TEST_F(CameraActor, AfterACutTheCameraHoldsItsLastPlacementForTheCutsLength) {
  CCameraActorResource* r = LoadCamera(true);
  ASSERT_EQ(loaded, 1) << log;
  r->PlayCameraAnim(bkStringCRC("take", 0));
  // A tiny step poses the actor while leaving it practically at the take's start.
  r->Update(0.001f);
  CActorCamera camera;
  camera.m_cameraActor = r;
  camera.ReadInfoFromActor();
  const float before = camera.transform->position[0];
  r->CameraCut(6.0f);
  float pos[4], q[4], zoom = 0.0f;
  EXPECT_EQ(r->GetCameraNodeInfo(pos, q, &zoom), 0) << "nothing reported during the cut";
  // 4 of the cut's 6 sixtieths have passed, so the actor still reports nothing and the camera
  // keeps what it last read.
  r->Update(4.0f);
  camera.ReadInfoFromActor();
  EXPECT_EQ(camera.transform->position[0], before) << "the last placement holds";
  // 8 sixtieths in all outlast the cut. An animation that ran on meanwhile is about 4 frames in,
  // near x 40, well clear of the 10 asked for.
  r->Update(4.0f);
  camera.ReadInfoFromActor();
  EXPECT_GT(camera.transform->position[0], before + 10.0f) << "then it jumps to the animation";
  delete r;
}

TEST_F(CameraActor, WithACameraActorACutsceneEndsOnlyWhenItsAnimationEnds) {
  CCameraActorResource* r = LoadCamera(true);
  ASSERT_EQ(loaded, 1) << log;
  CCutsceneCameraNode* node = new ("File", 0, 0x1001) CCutsceneCameraNode();
  node->m_pxCameraActor = r;
  CECCutsceneCamera* settings = new ("File", 0, 0x1001) CIECCutsceneCamera();
  settings->animName = bkStringCRC("take", 0);
  // Sound and music are left alone, so the cutscene depends on the camera animation and nothing
  // else.
  settings->stopSFX = settings->stopMusic = 0;
  node->entityClass = settings;
  CCutsceneManager cutscenes;
  cutscenes.StartFullCutscene(node, 0, 0, 0);
  EXPECT_EQ(cutscenes.m_cutsceneState, ECUTSCENESTATE_PLAYING) << "without speech, everything loaded";
  int frames = 0;
  // The limit of 100 turns a cutscene that never ends into a failed check, not a hang.
  while (cutscenes.m_cutsceneState == ECUTSCENESTATE_PLAYING && frames < 100) {
    cutscenes.Update();
    // The actor moves after the manager has looked at it, so the manager sees the end one pass
    // later. 10 frames at half a frame a pass take 20 passes, and the checks allow up to 22.
    r->Update(1.0f);
    ++frames;
  }
  EXPECT_EQ(cutscenes.m_cutsceneState, ECUTSCENESTATE_INACTIVE);
  EXPECT_GE(frames, 20) << "the take's 20 sixtieths, though it has no actors";
  EXPECT_LE(frames, 22);
  cutscenes.Event_CameraCut(3.0f);
  EXPECT_EQ(r->m_cameraCutting60ths, 0.0f) << "no cut without a running cutscene";
  // The settings are detached before their reference is released, so the node's deletion doesn't
  // meet a stale pointer.
  node->entityClass = nullptr;
  settings->Release();
  delete node;
  delete r;
}

TEST_F(CameraActor, ACameraActorWithoutTheCutscenesTakeIsLoggedAndEndsAtOnceWhereTheTakeWouldStart) {
  CCameraActorResource* r = LoadCamera(true);
  ASSERT_EQ(loaded, 1) << log;
  CCutsceneCameraNode node;
  node.m_pxCameraActor = r;
  CFTransform pivot(0u);
  pivot.position[2] = 40.0f;
  testing::internal::CaptureStderr();
  node.StartCameraAnim(bkStringCRC("other", 0), &pivot);
  const std::string played = testing::internal::GetCapturedStderr();
  EXPECT_NE(played.find("has no animation"), std::string::npos) << played;
  EXPECT_EQ(r->AnimEnded(), 1) << "nothing to wait for";
  CActorCamera camera;
  camera.m_cameraActor = r;
  camera.ReadInfoFromActor();
  // The pivot applies even though no take plays: the node rests at z 0, and the pivot adds 40.
  EXPECT_NEAR(camera.transform->position[2], 40.0f, 0.01f) << "the node's rest placement from the pivot";
  EXPECT_FLOAT_EQ(camera.hFov, 70.0f) << "the rest scale: no zoom";
  node.m_pxCameraActor = nullptr;
  delete r;
}
