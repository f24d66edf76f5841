// The engine's script actions that tween an overlay's values: which overlay they reach and what each
// asks of the property-tween pool.
#include <gtest/gtest.h>

#include "feCore/CFModeStack.h"
#include "feCore/fProperty.h"
#include "frRuntime/CFWorldNodeProp.h"
#include "frRuntime/CFWorldNodeOverlay.h"
#include "frRuntime/CFWorldNodeOverlaySet.h"
#include "node_support.h"
#include "qexp_FaAlterColour.h"
#include "qexp_FaAlterFromScale.h"
#include "qexp_FaAlterOrientation.h"
#include "qexp_FaAlterToPosition.h"
#include "qexp_FaAlterToTime.h"

namespace {

using worldtest::NodeTest;

class AlterActions : public NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    // The tween pool is set up before the overlay is made and shut down after the base TearDown,
    // so it exists for the whole life of the nodes whose properties point into it.
    feInitPropertyHandler(32);
    feModeStack = new ("File", 0, 0x100D) CFModeStack();
    feModeStack->currentMode = world;
    overlay = Add(new ("File", 0, 0x1001) CFWorldNodeOverlay(), "panel");
  }
  void TearDown() override {
    feModeStack->currentMode = nullptr;
    delete feModeStack;
    feModeStack = nullptr;
    NodeTest::TearDown();
    feShutdownPropertyHandler();
  }
  // Unlike a block's own reference this one needs a real node, since it is read without a null
  // check.
  static TFWorldNodeRef Ref(CFWorldNode* node) {
    TFWorldNodeRef r = {};
    r.nodeCrc = node->crc;
    r.nodePtr = node;
    return r;
  }
  // A property holds only an index into the shared pool, with FPROPERTY_NOTASK for no tween. The
  // pointer goes straight into the pool, so the tests ask for it again after each action instead
  // of keeping it.
  const _TFPropertyTask* Task(EFOverlayProperty p) const {
    const unsigned short t = overlay->properties[p].taskIndex;
    return t == FPROPERTY_NOTASK ? nullptr : &propertyTaskPool[t];
  }
  CFWorldNodeOverlay* overlay = nullptr;
};

TEST_F(AlterActions, ToPositionMovesAnOverlaySetsRootAndNotAProp) {
  CFWorldNodeOverlaySet* set = Add(new ("File", 0, 0x1001) CFWorldNodeOverlaySet(), "hud");
  // The action is aimed at the set, but the tween has to appear on this root overlay, which is the
  // one Task looks at.
  set->rootOverlay = overlay;
  CFFaAlterToPosition to;
  to.overlay.nodeCrc = set->crc;  // found when it runs
  to.destX = 100.0f;
  to.destY = -50.0f;
  to.duration = 2.0f;
  to.style = (EPSEOverlayTaskStyle)3;
  FaAlterToPosition(&to);
  ASSERT_NE(Task(EFOVERLAYPROPERTY_POS_X), nullptr);
  ASSERT_NE(Task(EFOVERLAYPROPERTY_POS_Y), nullptr);
  EXPECT_EQ(Task(EFOVERLAYPROPERTY_POS_X)->dest, 100.0f);
  EXPECT_EQ(Task(EFOVERLAYPROPERTY_POS_Y)->dest, -50.0f);
  EXPECT_EQ(Task(EFOVERLAYPROPERTY_POS_X)->duration, 2.0f);
  // The style number from the block is passed on unchanged as the tween's mode.
  EXPECT_EQ(Task(EFOVERLAYPROPERTY_POS_X)->mode, 3);
  EXPECT_EQ(Task(EFOVERLAYPROPERTY_SCALE_X), nullptr) << "only the group's values";

  CFWorldNodeProp* prop = Add(new ("File", 0, 0x1001) CFWorldNodeProp(), "crate");
  CFFaAlterToPosition onProp;
  onProp.overlay = Ref(prop);
  onProp.duration = 1.0f;
  FaAlterToPosition(&onProp);  // not an overlay: nothing, and nothing read out of it
  set->rootOverlay = nullptr;
  // The block still finds the set, so it is the missing root that has to stop this call. These
  // last calls have no check after them; they only need to return.
  FaAlterToPosition(&to);  // a set without its root: nothing
  CFFaAlterToPosition none;
  FaAlterToPosition(&none);
}

TEST_F(AlterActions, ColourBytesBecomeValuesOverOneHundredAndTwentySeven) {
  CFFaAlterColour colour;
  colour.overlay = Ref(overlay);
  // The fourth byte is A. 127 / 127 = 1.0 is the full value and 0 / 127 = 0.0 the lowest, so the
  // first three values run from 0 to 1 while A starts and ends at 1.
  colour.srcColour = {0, 0, 0, 127};
  colour.destColour = {127, 127, 127, 127};
  colour.duration = 1.0f;
  colour.loop = (EPSEOverlayLoopStyle)2;
  FaAlterColour(&colour);
  for (EFOverlayProperty p : {EFOVERLAYPROPERTY_R, EFOVERLAYPROPERTY_G, EFOVERLAYPROPERTY_B}) {
    SCOPED_TRACE(p);
    ASSERT_NE(Task(p), nullptr);
    EXPECT_EQ(Task(p)->src, 0.0f);
    EXPECT_EQ(Task(p)->dest, 1.0f);
    EXPECT_EQ(Task(p)->loopMode, 2);
  }
  const _TFPropertyTask* a = Task(EFOVERLAYPROPERTY_A);
  // A does not change, so the test accepts either no tween or one from 1.0 to 1.0. Only the value
  // itself is fixed below.
  if (a) {
    EXPECT_EQ(a->src, 1.0f);
    EXPECT_EQ(a->dest, 1.0f);
  }
  EXPECT_EQ(overlay->properties[EFOVERLAYPROPERTY_A].value, 1.0f) << "A stays at 1.0";
}

TEST_F(AlterActions, RelativeValuesAddToThePresentTarget) {
  CFFaAlterToTime time;
  time.overlay = Ref(overlay);
  time.destTime = 2.0f;
  time.duration = 1.0f;
  // The base is the tween's target if one is running, and otherwise the present value. The first
  // run gives 1 + 2 = 3. The second gives 3 + 2 = 5, although the value has not moved yet.
  time.relative = 1;
  FaAlterToTime(&time);
  ASSERT_NE(Task(EFOVERLAYPROPERTY_TIME), nullptr);
  EXPECT_EQ(Task(EFOVERLAYPROPERTY_TIME)->dest, 3.0f) << "two more than the value 1.0";
  FaAlterToTime(&time);
  EXPECT_EQ(Task(EFOVERLAYPROPERTY_TIME)->dest, 5.0f) << "two more than the running tween's target";

  CFFaAlterFromScale from;
  from.overlay = Ref(overlay);
  from.srcX = 0.5f;
  from.srcY = 0.25f;
  from.duration = 1.0f;
  FaAlterFromScale(&from);
  ASSERT_NE(Task(EFOVERLAYPROPERTY_SCALE_Y), nullptr);
  // Here the block gives the start of the tween, so src is checked and not dest. X and Y get
  // different numbers so that a mix-up would show.
  EXPECT_EQ(Task(EFOVERLAYPROPERTY_SCALE_X)->src, 0.5f);
  EXPECT_EQ(Task(EFOVERLAYPROPERTY_SCALE_Y)->src, 0.25f);

  CFFaAlterOrientation spin;
  spin.overlay = Ref(overlay);
  spin.srcOrientation = 0.0f;
  spin.destOrientation = 6.0f;
  spin.duration = 4.0f;
  spin.loop = (EPSEOverlayLoopStyle)1;
  FaAlterOrientation(&spin);
  ASSERT_NE(Task(EFOVERLAYPROPERTY_ROT_Z), nullptr);
  EXPECT_EQ(Task(EFOVERLAYPROPERTY_ROT_Z)->dest, 6.0f);
  EXPECT_EQ(Task(EFOVERLAYPROPERTY_ROT_Z)->loopMode, 1);
  // Orientation in the overlay's plane is the Z rotation alone, so no tween may start on X.
  EXPECT_EQ(Task(EFOVERLAYPROPERTY_ROT_X), nullptr);
}

}  // namespace
