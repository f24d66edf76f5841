// Mesh overlays: the viewport of the rectangle, the camera framing the actor, the actor's passes, an
// overlay without an actor, and the record (both forms, malformed ones refused).
#include <cstring>
#include <string>
#include <vector>

#include "../WorldRuntime/condition_support.h"
#include "../WorldRuntime/world_support.h"
#include "bActor/actor.h"
#include "bActor/actorInstance.h"
#include "bDisplay/view.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFCamera.h"
#include "frRuntime/CFWorldNodeMeshOverlay.h"
#include "overlay_support.h"
#include "qfdrawstream.h"
#include "worldScriptWriter.h"

namespace overlaytest {
namespace {

/// An actor whose instance is a record the test fills in, counting its passes.
class CountingActor : public CFActorResource {
 public:
  CountingActor() : CFActorResource(0, "counted", 0, 0) {}
  // After Arrive the pointer leads to a member of this object and not to a heap block, so it is
  // cleared before the base destructor can see it.
  ~CountingActor() override { actorInstance = nullptr; }
  // Plays the moment the actor's data is loaded. Until it is called there is no instance, which is
  // how a test shows an actor that is still loading.
  void Arrive(float maxRadius) {
    memset(&instance, 0, sizeof instance);
    memset(&actor, 0, sizeof actor);
    actor.maxRadius = maxRadius;
    // The box runs from -1 to 3 on each axis, so its centre is (1, 1, 1) and not the origin; a
    // missing centring step would show.
    for (int a = 0; a < 3; ++a) instance.boundsMin[a] = -1.0f, instance.boundsMax[a] = 3.0f;
    instance.actor = &actor;
    actorInstance = &instance;
    actorFlags.doSolidPass = actorFlags.doAlphaPass = 1;
    actorFlags.prepNodesOnce = actorFlags.prepNodesAlways = actorFlags.firstUpdate = 0;
  }
  int Update(float) override { return ++updates, 1; }
  void fRenderSolid() override { ++solid; }
  void fRenderAlpha() override { ++alpha; }
  _TBActorInstance instance;
  _TBActor actor;
  int updates = 0, solid = 0, alpha = 0;
};

class MeshOverlayTest : public OverlayTest {
 protected:
  // Makes a visible overlay with its pivot in the middle and an identity object matrix, so
  // Viewport and Render can be called without a set or a matrix recalculation. A test moves the
  // rectangle by writing the matrix's translation.
  CFWorldNodeMeshOverlay* NewMesh(float w, float h) {
    CFWorldNodeMeshOverlay* o = Add(new ("File", 0, 0x1001) CFWorldNodeMeshOverlay(), "mesh");
    o->InitNode();
    o->nodeFlags.visible = 1;
    o->SetSize(w, h);
    o->pivot[0] = o->pivot[1] = 0.5f;
    o->InitPropertiesFromTransform();
    memset(o->objectMatrix, 0, sizeof o->objectMatrix);
    for (int i = 0; i < 4; ++i) o->objectMatrix[i][i] = 1.0f;
    return o;
  }
};

TEST_F(MeshOverlayTest, TheRectangleBecomesTheViewport) {
  const struct Case {
    int xRes, yRes;
    float w, h, x, y;
    int want[4];
  } cases[] = {
      {640, 448, 64, 64, 0, 0, {288, 194, 64, 59}},    // the height scaled by 448 / 480
      {640, 480, 100, 50, 100, 40, {370, 175, 100, 50}},  // moved right and up
      {1280, 960, 10, 0.2f, 0, 0, {630, 479, 20, 1}},    // at least a pixel high
  };
  for (const Case& c : cases) {
    SetResolution(c.xRes, c.yRes);
    CFWorldNodeMeshOverlay* o = NewMesh(c.w, c.h);
    // Row 3 of the matrix holds the translation, with y pointing up. In the second case x is 320 +
    // 100 - 50 = 370, and y is 240 - 40 - 25 = 175 counted from the top.
    o->objectMatrix[3][0] = c.x, o->objectMatrix[3][1] = c.y;
    float vp[4];
    o->Viewport(vp);
    // The cast drops the fraction. In the first case the height is 64 * 448 / 480 = 59.73, read as
    // 59, and the top is (448 - 59.73) / 2 = 194.13, read as 194.
    for (int k = 0; k < 4; ++k) EXPECT_EQ((int)vp[k], c.want[k]) << c.xRes << "x" << c.yRes << " " << k;
  }
}

TEST_F(MeshOverlayTest, TheCameraFramesTheActorByItsSize) {
  CFWorldNodeMeshOverlay* o = NewMesh(64, 64);
  CountingActor* actor = new ("File", 0, 0x1001) CountingActor();
  CFTransform* placed = new ("File", 0, 0x1001) CFTransform(FTRANSFORMFLAG_ORIENTATION);
  actor->SetTransform(placed);
  placed->Release(EFREFTYPE_HARD);
  o->actorResource = actor;
  // Not loaded yet: nothing drawn, the viewport restored all the same.
  {
    // The stream lives in its own block so that it covers this one Render call.
    qftest::Stream s;
    o->Render();
    EXPECT_TRUE(s.Prims().empty());
  }
  EXPECT_EQ(actor->solid, 0);
  EXPECT_EQ(CFWorldNodeOverlaySet::lastTexture, nullptr);

  actor->Arrive(2.0f);
  // A distance of zero lets the actor's size decide: 1.414 times the radius of 2 puts the camera
  // at z = -2.828.
  o->cameraDistance = 0.0f;
  o->Render();
  // The camera uses a linked transform if it has one and its built-in one otherwise, so the checks
  // have to read the same one.
  CFTransform* view = o->camera->transform ? o->camera->transform : &o->camera->cameraTransform;
  EXPECT_FLOAT_EQ(view->position[2], -1.414f * 2.0f);
  EXPECT_EQ(actor->updates, 1);
  EXPECT_EQ(actor->solid, 1);
  EXPECT_EQ(actor->alpha, 1);
  // Arrive cleared the instance, so a 1 here was written during Render.
  EXPECT_EQ(actor->instance.bbVisible, 1);
  // The actor is centred on its box: its transform moves it back by the box's centre (1, 1, 1).
  ASSERT_NE(actor->transform, nullptr);
  EXPECT_NEAR(actor->transform->position[2], -1.0f, 1e-4);
  // A set distance wins; a hidden actor is updated but not drawn.
  o->cameraDistance = 7.0f;
  actor->actorFlags.hidden = 1;
  o->Render();
  EXPECT_FLOAT_EQ(view->position[2], -7.0f);
  // The counters are never reset, so a count still at 1 means the second Render drew nothing.
  EXPECT_EQ(actor->solid, 1);
  // With the camera's transform overridden it stays where the game put it.
  o->overrideCameraTransform = 1;
  // The distance is still 7, so a Render that placed the camera itself would put it back at -7.
  view->position[2] = -3.0f;
  o->Render();
  EXPECT_FLOAT_EQ(view->position[2], -3.0f);
}

TEST_F(MeshOverlayTest, ACreatedMeshOverlayJoinsItsSetWithDefaultCameraValues) {
  CFWorldNodeOverlaySet* set = NewSet();
  // The set is fixed up before the mesh overlay exists, so the overlay has to join a ring that is
  // already built.
  Fixup(set);
  CFWorldNodeMeshOverlay* o = NewMesh(10, 10);
  CountingActor* actor = new ("File", 0, 0x1001) CountingActor();
  actor->clientFlags.allowSharing = 1;
  // The last two values are the field of view and the distance; zero in both asks for the defaults
  // of 45 and 10 checked below.
  _TMeshOverlayParams p = {(EFDeployLocation)2, actor, set, 0.0f, 0.0f};
  o->InitialiseFromStructure(&p);
  EXPECT_EQ(o->actorResource, actor);
  EXPECT_EQ(o->actorDeployLocation, 2);
  EXPECT_FLOAT_EQ(o->cameraFOV, 45.0f);
  EXPECT_FLOAT_EQ(o->cameraDistance, 10.0f);
  EXPECT_EQ(o->overlaySet, set);
  actor->Release();
}

// Writes the node, overlay and mesh parts in the order ParseNode reads them, drops the last cut
// tokens, and parses the result as text or binary. The caller supplies the script buffer because
// the world is given a pointer into it.
template <class F>
void ParseMesh(CFMode_World* world, std::vector<unsigned char>& script, CFWorldNodeMeshOverlay* node, F write,
               int cut, bool binary) {
  qftools::WorldScript s;
  qftools::WriteNodeRecord(s, qftools::NodeRecordDesc());
  qftools::WriteOverlayRecord(s, qftools::OverlayRecordDesc());
  write(s);
  script = worldtest::Form(worldtest::DropLastTokens(s, cut), binary);
  world->fSetData(script.data(), (unsigned int)script.size());
  world->binaryFile = binary;
  // An earlier parse may have left the status at failed, so it is set anew for each record.
  world->parseStatus = EFPARSESTATUS_PARSING;
  node->ParseNode(world);
}

TEST_F(MeshOverlayTest, TheRecordMakesTheActorOrNone) {
  for (bool binary : {false, true}) {
    qftools::MeshOverlayRecordDesc d;
    // The "<nomesh>" level is skipped: of three levels written two remain, and "pickup" becomes
    // level 0.
    d.lods = {{"<nomesh>", 0.0f}, {"pickup", 5.0f}, {"pickup_lo", 20.0f}};
    d.cameraFOV = 30.0f;
    d.cameraDistance = 12.0f;
    CFWorldNodeMeshOverlay* o = NewMesh(10, 10);
    ParseMesh(world, script, o, [&](qftools::WorldScript& s) { qftools::WriteMeshOverlayRecord(s, d); }, 0, binary);
    ASSERT_NE(world->parseStatus, EFPARSESTATUS_FAILED);
    ASSERT_NE(o->actorResource, nullptr);
    EXPECT_EQ(o->actorResource->ownerNode, o);
    EXPECT_EQ(o->actorResource->noofDetailLevels, 2);
    EXPECT_EQ(o->actorResource->actorCRCs[0], bkStringLwrCRC("pickup", 0));
    EXPECT_EQ(o->actorResource->actorFlags.isAnimActor, 0u);
    EXPECT_EQ(o->actorDeployLocation, 1);
    EXPECT_FLOAT_EQ(o->cameraFOV, 30.0f);
    EXPECT_FLOAT_EQ(o->cameraDistance, 12.0f);

    d.queueLength = 2;
    // With an animation queue and tree asked for, the record has to make an animated actor; the
    // first record, with neither set, made a plain one.
    d.useAnimTree = 1;
    CFWorldNodeMeshOverlay* animated = NewMesh(10, 10);
    ParseMesh(world, script, animated, [&](qftools::WorldScript& s) { qftools::WriteMeshOverlayRecord(s, d); }, 0,
              binary);
    ASSERT_NE(animated->actorResource, nullptr);
    EXPECT_EQ(animated->actorResource->actorFlags.isAnimActor, 1u);

    // No actor: nothing to register, draw or release.
    qftools::MeshOverlayRecordDesc none;
    none.hasActor = 0;
    CFWorldNodeMeshOverlay* empty = NewMesh(10, 10);
    ParseMesh(world, script, empty, [&](qftools::WorldScript& s) { qftools::WriteMeshOverlayRecord(s, none); }, 0,
              binary);
    ASSERT_NE(world->parseStatus, EFPARSESTATUS_FAILED);
    EXPECT_EQ(empty->actorResource, nullptr);
    // Registering, rendering and unregistering must each cope with a null actorResource.
    empty->RegisterResourceClients(world, 0, 0);
    EXPECT_EQ(empty->actorResource, nullptr);
    empty->Render();
    empty->UnregisterResourceClients();
  }
}

TEST_F(MeshOverlayTest, MalformedRecordsAreRefused) {
  struct Case {
    const char* name;
    qftools::MeshOverlayRecordDesc d;
    int cut;
  };
  std::vector<Case> cases;
  qftools::MeshOverlayRecordDesc d;
  // A cut counts tokens from the end of the record: 1 removes the camera distance alone, and 5
  // reaches back past the level of detail.
  cases.push_back({"cut before the camera distance", d, 1});
  cases.push_back({"cut in a level of detail", d, 3});
  cases.push_back({"cut before the deploy location", d, 5});
  d.lodCount = 6;
  cases.push_back({"more levels of detail than an actor holds", d, 0});
  // A negative count is below any upper limit, so it needs a check of its own.
  d.lodCount = -1;
  cases.push_back({"a negative level-of-detail count", d, 0});
  // The description starts afresh so that each case has a single wrong field.
  d = qftools::MeshOverlayRecordDesc();
  d.deployLocation = 30;
  cases.push_back({"a deploy location out of range", d, 0});
  d = qftools::MeshOverlayRecordDesc();
  // The count promises more levels than follow, so the parser takes later tokens for levels and
  // runs out of record.
  d.lodCount = 3;
  cases.push_back({"a count past the levels written", d, 0});
  for (bool binary : {false, true})
    for (const Case& c : cases) {
      // This overlay is never added to the sector, so nothing else destroys it and the loop
      // deletes it itself.
      CFWorldNodeMeshOverlay* o = new ("File", 0, 0x1001) CFWorldNodeMeshOverlay();
      // Output printed while a record is refused is expected here and kept out of the test's own
      // output.
      testing::internal::CaptureStdout();
      ParseMesh(world, script, o, [&](qftools::WorldScript& s) { qftools::WriteMeshOverlayRecord(s, c.d); }, c.cut,
                binary);
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED) << c.name << (binary ? " (binary)" : "");
      delete o;
    }
}

}  // namespace
}  // namespace overlaytest
