// A package whose file the drive holds back: it is read that many retraces later than it would be,
// the same on every run, so that what waits for it (a cutscene's participants) waits a known time.
#include "packageFixture.h"
#include "host/plhost.h"
#include "sdk/vi.h"

namespace {

using pakfix::PackageTest;
using pakfix::TablePackage;

class LatePackage : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    wasVirtual = PLClockIsVirtual();
    PLClockSetVirtual(1);
  }
  void TearDown() override {
    PLClockSetVirtual(wasVirtual);
    PackageTest::TearDown();
  }
  /// The frames until the package is in memory, a retrace ending each.
  int FramesToLoad(const char* name) {
    CFPackage* p = handler->SetPackagePriority(name, EFPACKAGEPRIORITY_NEEDED, modeA, 0);
    if (!p) return -1;
    for (int n = 0; n < 300; ++n) {
      if (p->state == EFPACKAGESTATE_LOADED) return n;
      Frame();
      VIWaitForRetrace();
    }
    return -1;
  }
  int wasVirtual = 0;
};

TEST_F(LatePackage, ADelayedPackageFileLoadsItsDelayLaterOnEveryRun) {
  PutPackage("quick", TablePackage("quick"));
  PutPackage("late", TablePackage("late"));
  PutPackage("late2", TablePackage("late2"));
  const int quick = FramesToLoad("quick");
  ASSERT_GT(quick, 0);
  ASSERT_TRUE(PLDVDSetFileDelay("PACKAGES_GCN/late.gcp", 6));
  ASSERT_TRUE(PLDVDSetFileDelay("PACKAGES_GCN/late2.gcp", 6));
  const int late = FramesToLoad("late");
  const int again = FramesToLoad("late2");
  EXPECT_GE(late, quick + 6) << "each read of the file waits six retraces";
  EXPECT_EQ(again, late) << "the same package delayed alike takes the same frames";
}

}  // namespace
