// The engine's script actions on a prop's animations, and the condition on whether its actor animates,
// on actors that are not loaded yet (their requests wait in the deferral queue, where they can be read).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bKernel/crc.h"
#include "feCore/CFAnimActorResource.h"
#include "frRuntime/CFWorldNodeProp.h"
#include "node_support.h"
#include "feCore/fProperty.h"
#include "frRuntime/CFWorldNodeAdvanced.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "qexp_FaOffsetEffect.h"
#include "qexp_FaPlayAnim.h"
#include "qexp_FaRestartEffect.h"
#include "qexp_FaSetDefaultAnim.h"
#include "qexp_FaSwitchOffEffect.h"
#include "qexp_FaSwitchOnEffect.h"
#include "qexp_FfIsAnimating.h"

namespace {

using worldtest::NodeTest;

class ShowActions : public NodeTest {
 protected:
  // The actor may be null, which gives a prop with nothing to animate.
  CFWorldNodeProp* PropWith(CFActorResource* actor, const char* name) {
    CFWorldNodeProp* prop = Add(new ("File", 0, 0x1001) CFWorldNodeProp(), name);
    prop->actorResource = actor;  // the prop holds the actor's reference from here on
    return prop;
  }
  // The actor is created but not loaded, and the deferral flag lets it accept requests in that
  // state. The caller hands it to PropWith, whose prop then holds the reference.
  static CFAnimatingActorResource* Animating() {
    return new ("File", 0, 0x100D) CFAnimatingActorResource(
        0, "hero", 4, (int)(FACTORFLAG_CREATEANIMRESOURCE | FACTORFLAG_ALLOWDEFERREDANIMATION));
  }
  // Both the CRC and the pointer are filled in, so the reference is already resolved when an
  // action receives it. The structure is zeroed first.
  static TFWorldNodeRef Ref(CFWorldNode* node) {
    TFWorldNodeRef r = {};
    r.nodeCrc = node->crc;
    r.nodePtr = node;
    return r;
  }
};

TEST_F(ShowActions, PlayAnimAsksForTheAnimOfTypeOnAQueueDrivenActorOnly) {
  CFAnimatingActorResource* actor = Animating();
  // These two checks are the precondition for the rest: the action queues requests only on an
  // animating actor that no tree drives.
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
  // The loop setting of the block chooses the style: 1 gives TYPE here, and 0 gives NONE in the
  // second request.
  EXPECT_EQ(actor->animQueueData[0].loopStyle, EFANIMLOOPSTYLE_TYPE);
  // The request names its animation by CRC alone, and the index stays at -1 while the actor is not
  // loaded.
  EXPECT_EQ(actor->animQueueData[0].animIndex, -1);
  EXPECT_EQ(actor->animQueueData[0].playbackFlags, 0u);
  EXPECT_EQ(actor->animQueueData[0].playbackSpeed, 1.0f);

  play.loop = 0;
  // Asking to queue sets the top bit of the playback flags, where the first request had 0, and the
  // new entry goes into slot 1 behind the first.
  play.queue = 1;
  FaPlayAnim(&play);
  ASSERT_EQ(actor->currQueueLength, 2) << "queued after the present one";
  EXPECT_EQ(actor->animQueueData[1].loopStyle, EFANIMLOOPSTYLE_NONE);
  EXPECT_EQ(actor->animQueueData[1].playbackFlags, 0x80000000u);

  // A tree-driven actor, or a node that is not a prop, is left alone.
  actor->actorFlags.useAnimTree = 1;
  // The block is the one that was queued a moment ago, so a count that stays at 2 can only be due
  // to the tree flag.
  FaPlayAnim(&play);
  EXPECT_EQ(actor->currQueueLength, 2);
  // The flag is put back so that the next refusal comes from the kind of node and not from the
  // actor.
  actor->actorFlags.useAnimTree = 0;
  play.node = Ref(AddNode("plain"));
  FaPlayAnim(&play);
  EXPECT_EQ(actor->currQueueLength, 2);
  // A freshly built block refers to no node, and the action has to return without touching an
  // actor.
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
  // The default is stored on the actor at once, though it is not loaded, and does not wait in the
  // queue.
  EXPECT_EQ(actor->defaultAnimCRC, bkStringCRC("idle", 0));
  EXPECT_EQ(actor->actorFlags.defaultAnimOfType, 1u) << "the default is an anim of its type";

  CFFfIsAnimating animating;
  EXPECT_EQ(FfIsAnimating(&animating), 0) << "a missing node gives 0";
  animating.node = Ref(prop);
  EXPECT_EQ(FfIsAnimating(&animating), 0) << "nothing plays before the actor loads";
  // This reference does resolve to a prop, so it tests the missing actor apart from the missing
  // node above.
  animating.node = Ref(PropWith(nullptr, "empty"));
  EXPECT_EQ(FfIsAnimating(&animating), 0) << "no actor";
}

TEST_F(ShowActions, OffsetEffectMovesItsRunningTimeOnEffectsOnly) {
  CFWorldNodeEffect* effect = Add(new ("File", 0, 0x1001) CFWorldNodeEffect(), "sparks");
  effect->timeRunningSeconds = 1.0f;
  CFFaOffsetEffect offset;
  offset.effect = Ref(effect);
  offset.offsetAmount = 0.5f;
  // The amount is added to the clock: 1.0 + 0.5 = 1.5. These values are exact in binary, so a
  // plain comparison is enough.
  FaOffsetEffect(&offset);
  EXPECT_EQ(effect->timeRunningSeconds, 1.5f);
  offset.effect = Ref(AddNode("plain"));
  FaOffsetEffect(&offset);  // not an effect: nothing
  CFFaOffsetEffect none;
  FaOffsetEffect(&none);
  // The same amount aimed at a plain node, and then at no node, must leave the clock where the
  // first call put it.
  EXPECT_EQ(effect->timeRunningSeconds, 1.5f);
}

// What an effect's owner is told, in order.
struct EffectCalls {
  std::vector<EFEffectCallbackReason> reasons;
  // A static function fits the plain callback pointer, and the context pointer brings back the
  // object that collects the reasons.
  static void Record(CFWorldNodeEffect*, void* context, EFEffectCallbackReason reason) {
    static_cast<EffectCalls*>(context)->reasons.push_back(reason);
  }
};

// The handler receives its block through the base type, so nothing checks the pairing: Block has
// to be the parameter type that this very handler expects. Each block used here has an effect
// member.
template <class Block>
void RunOn(void (*handler)(CFFunctionActionParms*), const TFWorldNodeRef& ref) {
  Block block;
  block.effect = ref;
  handler(&block);
}

TEST_F(ShowActions, SwitchOnOffAndRestartDriveTheEffectsLifeCycle) {
  constexpr unsigned int kFinished = FEFFECTFLAG_FINISHED, kShutting = FEFFECTFLAG_SHUTTINGDOWN,
                         kWaiting = FEFFECTFLAG_WAITINGTORESTART;
  using H = void (*)(const TFWorldNodeRef&);
  const H on = [](const TFWorldNodeRef& r) { RunOn<CFFaSwitchOnEffect>(FaSwitchOnEffect, r); };
  const H off = [](const TFWorldNodeRef& r) { RunOn<CFFaSwitchOffEffect>(FaSwitchOffEffect, r); };
  const H restart = [](const TFWorldNodeRef& r) { RunOn<CFFaRestartEffect>(FaRestartEffect, r); };
  struct Case {
    const char* what;
    H action;
    unsigned int flagsBefore;
    int enabledBefore, visibleBefore;
    unsigned int flagsAfter;  // of finished, shuttingDown and waitingToRestart
    float clockAfter;         // resetTime is 2.0, the clock 5.0 before
    std::vector<EFEffectCallbackReason> told;
  };
  // The clock starts at 5.0. It ends at 0 when the effect begins anew, and at the reset time of
  // 2.0 in the rows that switch it off or let it run on. START is told only where the effect was
  // finished before, and SHUTDOWN only where it was running and not yet shutting down.
  const std::vector<Case> cases = {
      {"on when finished starts from 0", on, kFinished, 0, 0, 0u, 0.0f, {EFEFFECTCALLBACKREASON_START}},
      {"on while shutting down runs on", on, kShutting, 1, 1, 0u, 2.0f, {}},
      {"off while running shuts down once", off, 0u, 1, 1, kShutting, 2.0f, {EFEFFECTCALLBACKREASON_SHUTDOWN}},
      {"off when already shutting down", off, kShutting, 1, 1, kShutting, 2.0f, {}},
      {"off when finished", off, kFinished, 1, 1, kFinished | kShutting, 2.0f, {}},
      {"restart a disabled one", restart, kFinished, 0, 0, 0u, 0.0f, {EFEFFECTCALLBACKREASON_START}},
      {"restart one waiting", restart, kFinished | kWaiting, 1, 0, 0u, 0.0f, {EFEFFECTCALLBACKREASON_START}},
      {"restart a running one", restart, kShutting, 1, 1, 0u, 0.0f, {}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFWorldNodeEffect* effect =
        Add(new ("File", 0, 0x1001) CFWorldNodeEffect(), ("effect" + std::to_string(index++)).c_str());
    EffectCalls calls;
    // The callback is in place before the state is set up, so a call caused by EnableNode or
    // ShowNode would also land in the list and fail the comparison.
    effect->callback = EffectCalls::Record;
    effect->callbackContext = &calls;
    effect->effectFlags = c.flagsBefore;
    effect->EnableNode(c.enabledBefore);
    effect->ShowNode(c.visibleBefore);
    effect->timeRunningSeconds = 5.0f;
    effect->resetTime = 2.0f;
    c.action(Ref(effect));
    // Other bits of the flags are masked out, so the rows speak for these three only.
    EXPECT_EQ(effect->effectFlags & (kFinished | kShutting | kWaiting), c.flagsAfter);
    EXPECT_EQ(effect->timeRunningSeconds, c.clockAfter);
    EXPECT_EQ(calls.reasons, c.told);
    // This holds for switching off too: the effect stays enabled while it shuts down.
    EXPECT_TRUE(effect->nodeFlags.enabled);
    if (c.action != off) {
      EXPECT_TRUE(effect->nodeFlags.visible) << "switched on or restarted effects show";
    }
    // The collected calls are local to this round, while the effect stays in the sector. Without
    // this line it would keep a callback whose context is gone.
    effect->callback = nullptr;
  }

  // Nodes of other kinds, and a missing node, are left alone.
  CFWorldNode* plain = AddNode("plain");
  // The node starts disabled and hidden, because switching on and restarting would turn both on if
  // they treated it as an effect.
  plain->EnableNode(0);
  plain->ShowNode(0);
  for (H action : {on, off, restart}) {
    action(Ref(plain));
    action(TFWorldNodeRef{});
  }
  EXPECT_FALSE(plain->nodeFlags.enabled);
  EXPECT_FALSE(plain->nodeFlags.visible);
}

}  // namespace
