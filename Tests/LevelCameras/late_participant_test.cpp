// A cutscene whose participant comes from a package the drive holds back: the cutscene waits in
// PAKWAIT exactly until the package is in memory, and plays in that frame, the same on every run.
#include <string>
#include <vector>

#include "../PackageHandler/packageFixture.h"
#include "Cameras/CCameraActorResource.h"
#include "Cameras/CCutsceneCameraNode.h"
#include "Cameras/CCutsceneManager.h"
#include "Cameras/CRefPointCutsceneActor.h"
#include "Game/CGlobalData.h"
#include "Props/CPropBase.h"
#include "actorWriter.h"
#include "feCore/CFActorResource.h"
#include "frRuntime/CFWorldSector.h"
#include "host/plhost.h"
#include "qexp_CutsceneCamera.h"
#include "qexp_RefPointCutsceneActor.h"
#include "sampleWorldWriter.h"
#include "sdk/vi.h"

namespace {

using namespace pakfix;

const char* const kStates[] = {"INACTIVE", "AUDIOSEEK", "PAKWAIT", "PLAYING"};
constexpr unsigned int kDelay = 8;  // retraces each read of the late package waits

qftools::ActorKey Key(uint16_t frame, float x) {
  qftools::ActorKey k;
  k.time = frame;
  k.v[0] = x, k.v[1] = k.v[2] = 0.0f;
  return k;
}

class LateParticipant : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    wasVirtual = PLClockIsVirtual();
    PLClockSetVirtual(1);
    g_globalData = CGlobalData();
    PutPackage("cast", qftools::BuildPackage("cast", {qftools::ActorFile("castbox", qftools::SampleBoxActor())}));
    qftools::CamActorTake take;
    take.position = {Key(0, 0.0f), Key(10, 100.0f)};
    PutPackage("lens", qftools::BuildPackage("lens", {qftools::ActorFile("lens", qftools::CamActorDesc(take))}));
    ASSERT_TRUE(PLDVDSetFileDelay("PACKAGES_GCN/cast.gcp", kDelay));
    ASSERT_TRUE(PLDVDSetFileDelay("PACKAGES_GCN/lens.gcp", kDelay));
  }
  void TearDown() override {
    PLClockSetVirtual(wasVirtual);
    PackageTest::TearDown();
  }

  /// One state per frame of the cutscene started on a shot whose prop's actor lives in the package
  /// `propPackage` and whose camera actor (with `withLens`) in "lens": the frames run until the cutscene
  /// is no longer waiting; *arrived is the frame in which the last of the late packages was in memory.
  std::vector<std::string> Run(const char* propPackage, bool withLens, int* arrived) {
    CFWorldSector* sector = new ("File", 0, 0x1001) CFWorldSector("World", nullptr, nullptr);
    CCutsceneCameraNode* shot = Placed(new ("File", 0, 0x1001) CCutsceneCameraNode(), "shot", sector, nullptr);
    CECCutsceneCamera* shotSettings = new ("File", 0, 0x1001) CIECCutsceneCamera();
    shotSettings->InitEntityClass();
    shotSettings->stopSFX = shotSettings->stopMusic = 0;
    shotSettings->animName = bkStringCRC("take", 0);
    shot->entityClass = shotSettings;
    CPropBase* prop = Placed(new ("File", 0, 0x1001) CPropBase(), "prop", sector, nullptr);
    CRefPointCutsceneActor* actor = Placed(new ("File", 0, 0x1001) CRefPointCutsceneActor(), "actor", sector, shot);
    CECRefPointCutsceneActor* settings = new ("File", 0, 0x1001) CIECRefPointCutsceneActor();
    settings->prop.nodePtr = prop;
    settings->prop.nodeCrc = prop->crc;
    actor->entityClass = settings;
    prop->actorResource = static_cast<CFActorResource*>(feResourceHandler->RegisterClient(
        new ("File", 0, 0x1001) CFActorResource(Lwr(propPackage), "castbox", 0, 0), nullptr, 0));
    std::vector<CFPackage*> late = {handler->SetPackagePriority(propPackage, EFPACKAGEPRIORITY_NEEDED, modeA, 0)};
    CCameraActorResource* lens = nullptr;
    if (withLens) {
      lens = static_cast<CCameraActorResource*>(feResourceHandler->RegisterClient(
          new ("File", 0, 0x1001) CCameraActorResource(Lwr("lens"), Lwr("lens")), nullptr, 0));
      shot->m_pxCameraActor = lens;
      late.push_back(handler->SetPackagePriority("lens", EFPACKAGEPRIORITY_NEEDED, modeA, 0));
    }
    CCutsceneManager manager;
    manager.StartFullCutscene(shot, 0, 0, 0);
    std::vector<std::string> trace = {kStates[manager.m_cutsceneState]};
    *arrived = -1;
    for (int frame = 1; frame <= 200 && manager.m_cutsceneState == ECUTSCENESTATE_PAKWAIT; ++frame) {
      DriveFrame();
      bool all = true;
      for (CFPackage* p : late) all = all && p && p->state == EFPACKAGESTATE_LOADED;
      if (all && *arrived < 0) *arrived = frame;
      manager.Update();
      trace.push_back(kStates[manager.m_cutsceneState]);
    }
    if (manager.m_cutsceneState != ECUTSCENESTATE_INACTIVE) manager.EndCutscene();
    // The packages go again, so that the next run reads them from the drive afresh.
    handler->SetPackagePriority(propPackage, EFPACKAGEPRIORITY_NOTNEEDED, modeA, 1);
    if (withLens) handler->SetPackagePriority("lens", EFPACKAGEPRIORITY_NOTNEEDED, modeA, 1);
    for (int i = 0; i < 10; ++i) DriveFrame();
    delete sector;  // its nodes with them, and the actor's settings; the prop gives its actor back
    if (lens) lens->Release();
    return trace;
  }

  /// One frame: the handler's step and the loader's, then a retrace, which comes once the drive and the
  /// loader have done what they can (commands waiting out the delay stay waiting).
  void DriveFrame() {
    handler->fUpdate();
    bUpdateBkgLoad();
    VIWaitForRetrace();
  }
  template <class T>
  static T* Placed(T* node, const char* name, CFWorldSector* sector, CFWorldNode* parent) {
    node->crc = bkStringLwrCRC(name, 0);
    node->InitNode();
    if (parent)
      sector->AttachChildNode(node, parent);
    else
      sector->AttachSiblingNode(node, nullptr);
    return node;
  }
  int wasVirtual = 0;
};

/// The trace as "STATE xN" runs.
std::string Runs(const std::vector<std::string>& trace) {
  std::string s;
  for (size_t i = 0; i < trace.size();) {
    size_t j = i;
    while (j < trace.size() && trace[j] == trace[i]) ++j;
    s += (s.empty() ? "" : " ") + trace[i] + " x" + std::to_string(j - i);
    i = j;
  }
  return s;
}

}  // namespace

TEST_F(LateParticipant, ACutsceneWaitsInPakwaitUntilItsLatePackageArrivesAndPlaysInThatFrame) {
  const struct {
    const char* what;
    bool withLens;
    const char* ends;  // the state once it stops waiting
  } rows[] = {
      // Its one actor's prop does not animate: played, it ends at once.
      {"a late prop", false, "INACTIVE"},
      // With a camera actor only the camera's take ends it.
      {"a late prop and camera actor", true, "PLAYING"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    int arrived = -1, again = -1;
    const std::vector<std::string> trace = Run("cast", r.withLens, &arrived);
    ASSERT_GE(arrived, (int)kDelay) << "the package came no earlier than its delay: " << Runs(trace);
    ASSERT_EQ((int)trace.size(), arrived + 1) << Runs(trace);
    EXPECT_EQ(Runs(trace), "PAKWAIT x" + std::to_string(arrived) + " " + r.ends + " x1")
        << "waiting in every frame before the package was in memory, playing in the frame it was";
    EXPECT_EQ(Run("cast", r.withLens, &again), trace) << "the same frames on a second run";
    EXPECT_EQ(again, arrived);
  }
}
