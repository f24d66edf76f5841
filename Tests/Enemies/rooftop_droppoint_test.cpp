// Where a thrown roof-top car comes down: an enabled item of its drop group, any item when none is
// enabled, and no point at all (logged) for a group without items, whose empty slots never count.
#include <set>

#include "Enemies/RoofTopDropPoint.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "kinds_support.h"

using namespace enemytest;

namespace {

class RoofTopDropPoint : public KindsTest {
 protected:
  /// A group of `slots` slots of which the last used is `last`; the items are set by the caller.
  CFWorldNodeGroup* Group(const char* name, int slots, int last) {
    CFWorldNodeGroup* group = AddBare(new ("File", 0, 0x1001) CFWorldNodeGroup(), name);
    group->nodePtrs = (CFWorldNode**)bkHeapAlloc((unsigned)(slots ? slots : 1) * sizeof(CFWorldNode*), "File", 0, 0x1001);
    for (int i = 0; i < slots; ++i) group->nodePtrs[i] = nullptr;
    group->maxGroupItems = slots;
    group->lastUsedItem = last;
    return group;
  }
  CPropBase* Point(const char* name, float x, bool enabled) {
    CPropBase* p = Prop<CPropBase>(name);
    Place(p, x, 0.0f, 0.0f);
    p->nodeFlags.enabled = enabled;
    return p;
  }
  /// The x of the points chosen over many throws.
  std::set<float> Choices(CFWorldNodeGroup* group) {
    std::set<float> xs;
    for (int i = 0; i < 200; ++i) {
      float p[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
      EXPECT_EQ(RoofTopFindDropPoint(group, p), 1);
      xs.insert(p[0]);
    }
    return xs;
  }
};

TEST_F(RoofTopDropPoint, AnEnabledItemIsChosenOrAnyWhenNoneIsEnabledAndEmptySlotsNeverCount) {
  CFWorldNodeGroup* mixed = Group("mixed", 4, 3);
  mixed->nodePtrs[0] = Point("off", 1.0f, false);
  mixed->nodePtrs[1] = Point("on", 2.0f, true);
  mixed->nodePtrs[3] = Point("on2", 4.0f, true);  // slot 2 empty
  EXPECT_EQ(Choices(mixed), (std::set<float>{2.0f, 4.0f}));
  CFWorldNodeGroup* allOff = Group("alloff", 3, 2);
  allOff->nodePtrs[0] = Point("a", 10.0f, false);
  allOff->nodePtrs[2] = Point("b", 30.0f, false);  // slot 1 empty
  EXPECT_EQ(Choices(allOff), (std::set<float>{10.0f, 30.0f}));
  bmVanillaSRand(5);
  float p[4];
  RoofTopFindDropPoint(mixed, p);
  bmVanillaSRand(5);
  const int r = bmVanillaRand();
  EXPECT_EQ(p[0], r % 2 == 0 ? 2.0f : 4.0f) << "the r-th enabled item for the random number r, modulo their count";
}

TEST_F(RoofTopDropPoint, AGroupWithoutItemsGivesNoPointAndALog) {
  CFWorldNodeGroup* holes = Group("holes", 2, 1);
  const struct {
    const char* name;
    CFWorldNodeGroup* group;
  } rows[] = {{"no group", nullptr}, {"empty (-1)", Group("empty", 0, -1)}, {"only empty slots", holes}};
  for (const auto& row : rows) {
    float p[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    testing::internal::CaptureStderr();
    EXPECT_EQ(RoofTopFindDropPoint(row.group, p), 0) << row.name;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no item to drop on"), std::string::npos) << row.name;
    EXPECT_EQ(p[0], 7.0f) << row.name;
  }
}

}  // namespace
