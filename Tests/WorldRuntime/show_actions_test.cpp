// The engine's script actions on a prop's animations, and the condition on whether its actor animates,
// on actors that are not loaded yet (their requests wait in the deferral queue, where they can be read).
#include <gtest/gtest.h>

#include "bKernel/crc.h"
#include "feCore/CFAnimActorResource.h"
#include "frRuntime/CFWorldNodeProp.h"
#include "node_support.h"
#include "feCore/fProperty.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "qexp_FaOffsetEffect.h"
#include "qexp_FaPlayAnim.h"
#include "qexp_FaSetDefaultAnim.h"
#include "qexp_FfIsAnimating.h"

namespace {

using worldtest::NodeTest;

class ShowActions : public NodeTest {
 protected:
  CFWorldNodeProp* PropWith(CFActorResource* actor, const char* name) {
    CFWorldNodeProp* prop = Add(new ("File", 0, 0x1001) CFWorldNodeProp(), name);
    prop->actorResource = actor;  // the prop holds the actor's reference from here on
    return prop;
  }
  static CFAnimatingActorResource* Animating() {
    return new ("File", 0, 0x100D) CFAnimatingActorResource(
        0, "hero", 4, (int)(FACTORFLAG_CREATEANIMRESOURCE | FACTORFLAG_ALLOWDEFERREDANIMATION));
  }
  static TFWorldNodeRef Ref(CFWorldNode* node) {
    TFWorldNodeRef r = {};
    r.nodeCrc = node->crc;
    r.nodePtr = node;
    return r;
  }
};

TEST_F(ShowActions, PlayAnimAsksForTheAnimOfTypeOnAQueueDrivenActorOnly) {
  CFAnimatingActorResource* actor = Animating();
  ASSERT_TRUE(actor->actorFlags.isAnimActor);
  ASSERT_FALSE(actor->actorFlags.useAnimTree);
  CFWorldNodeProp* prop = PropWith(actor, "hero");
  CFFaPlayAnim play;
  play.node = Ref(prop);
  play.anim.attributeCRC = bkStringCRC("walk", 0);
  play.loop = 1;
  FaPlayAnim(&play);
  ASSERT_EQ(actor->currQueueLength, 1);
  EXPECT_EQ(actor->animQueueData[0].baseAnimCRC, bkStringCRC("walk", 0));
  EXPECT_EQ(actor->animQueueData[0].loopStyle, EFANIMLOOPSTYLE_TYPE);
  EXPECT_EQ(actor->animQueueData[0].animIndex, -1);
  EXPECT_EQ(actor->animQueueData[0].playbackFlags, 0u);
  EXPECT_EQ(actor->animQueueData[0].playbackSpeed, 1.0f);

  play.loop = 0;
  play.queue = 1;
  FaPlayAnim(&play);
  ASSERT_EQ(actor->currQueueLength, 2) << "queued after the present one";
  EXPECT_EQ(actor->animQueueData[1].loopStyle, EFANIMLOOPSTYLE_NONE);
  EXPECT_EQ(actor->animQueueData[1].playbackFlags, 0x80000000u);

  // A tree-driven actor, or a node that is not a prop, is left alone.
  actor->actorFlags.useAnimTree = 1;
  FaPlayAnim(&play);
  EXPECT_EQ(actor->currQueueLength, 2);
  actor->actorFlags.useAnimTree = 0;
  play.node = Ref(AddNode("plain"));
  FaPlayAnim(&play);
  EXPECT_EQ(actor->currQueueLength, 2);
  CFFaPlayAnim none;
  FaPlayAnim(&none);
}

TEST_F(ShowActions, DefaultAnimAndIsAnimating) {
  CFAnimatingActorResource* actor = Animating();
  CFWorldNodeProp* prop = PropWith(actor, "hero");
  CFFaSetDefaultAnim set;
  set.node = Ref(prop);
  set.anim.attributeCRC = bkStringCRC("idle", 0);
  FaSetDefaultAnim(&set);
  EXPECT_EQ(actor->defaultAnimCRC, bkStringCRC("idle", 0));
  EXPECT_EQ(actor->actorFlags.defaultAnimOfType, 1u) << "the default is an anim of its type";

  CFFfIsAnimating animating;
  EXPECT_EQ(FfIsAnimating(&animating), 0) << "a missing node gives 0";
  animating.node = Ref(prop);
  EXPECT_EQ(FfIsAnimating(&animating), 0) << "nothing plays before the actor loads";
  animating.node = Ref(PropWith(nullptr, "empty"));
  EXPECT_EQ(FfIsAnimating(&animating), 0) << "no actor";
}

TEST_F(ShowActions, OffsetEffectMovesItsRunningTimeOnEffectsOnly) {
  CFWorldNodeEffect* effect = Add(new ("File", 0, 0x1001) CFWorldNodeEffect(), "sparks");
  effect->timeRunningSeconds = 1.0f;
  CFFaOffsetEffect offset;
  offset.effect = Ref(effect);
  offset.offsetAmount = 0.5f;
  FaOffsetEffect(&offset);
  EXPECT_EQ(effect->timeRunningSeconds, 1.5f);
  offset.effect = Ref(AddNode("plain"));
  FaOffsetEffect(&offset);  // not an effect: nothing
  CFFaOffsetEffect none;
  FaOffsetEffect(&none);
  EXPECT_EQ(effect->timeRunningSeconds, 1.5f);
}

}  // namespace
