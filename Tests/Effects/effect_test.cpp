// The effect base: its life cycle (running, shutting down, finished, deleted, restarting), its record,
// its parameter blocks and their blending, and its copies.
#include "effect_support.h"

namespace {

using effecttest::CallbackLog;
using effecttest::EffectTest;

/// An effect kind with a shut-down phase that it ends when told to.
class WindingDownEffect : public CFWorldNodeEffect {
 public:
  // With this flag set, SwitchOff leads into a shut-down phase that lasts until something ends it;
  // a plain CFWorldNodeEffect finishes in the next update instead.
  WindingDownEffect() { SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE, 1); }
  void Update() override {
    // The finished flag goes up before the base update runs, so the base already sees it in the
    // same step.
    if (Flag(FEFFECTFLAG_SHUTTINGDOWN) && windDown) SetFlag(FEFFECTFLAG_FINISHED, 1);
    CFWorldNodeEffect::Update();
  }
  // While this stays false the effect remains in its shut-down phase, however many steps a test
  // takes.
  bool windDown = false;
};

class Effects : public EffectTest {
 protected:
  // Builds an effect of kind T and switches it on. The callback is hooked up before SwitchOn,
  // since otherwise the log would miss the first START.
  template <class T = CFWorldNodeEffect>
  T* Running(float duration, unsigned int flags = 0) {
    T* e = Add(new ("File", 0, 0x1001) T(), "effect");
    e->callback = CallbackLog::Hook;
    e->callbackContext = &log;
    e->duration = duration;
    // Or-ed in rather than assigned, to keep the flags that T's constructor set.
    e->effectFlags |= flags;
    e->SwitchOn();
    return e;
  }
  // The effects made by Running report here. googletest builds a new fixture for each test, so no
  // entries carry over.
  CallbackLog log;
};

TEST_F(Effects, ANeverEndingEffectEndsOnlyWhenSwitchedOff) {
  CFWorldNodeEffect* e = Running(1.0f, FEFFECTFLAG_NEVERENDING);
  Step(e, 600);
  EXPECT_FALSE(e->Flag(FEFFECTFLAG_FINISHED | FEFFECTFLAG_SHUTTINGDOWN));
  EXPECT_TRUE(e->nodeFlags.enabled);
  e->SwitchOff();
  Step(e, 1);
  EXPECT_TRUE(e->Flag(FEFFECTFLAG_FINISHED)) << "no shut-down phase: finished in the next update";
  EXPECT_FALSE(e->nodeFlags.enabled);
  EXPECT_FALSE(e->nodeFlags.visible);
  // Comparing the whole list also catches a repeated or misplaced reason. SHUTDOWN is announced
  // even though this effect has no shut-down phase.
  EXPECT_EQ(log.reasons, (std::vector<EFEffectCallbackReason>{EFEFFECTCALLBACKREASON_START, EFEFFECTCALLBACKREASON_SHUTDOWN,
                                                               EFEFFECTCALLBACKREASON_FINISH}));
}

TEST_F(Effects, ASecondSwitchOffAnnouncesNothingButResetsTheClock) {
  WindingDownEffect* e = Running<WindingDownEffect>(10.0f);
  // A value other than zero, so the checks can tell a return to resetTime from a plain clearing of
  // the clock.
  e->resetTime = 0.25f;
  e->SwitchOff();
  // windDown is still false, so the effect keeps shutting down while its clock runs on from 0.25.
  Step(e, 30);
  EXPECT_GT(e->timeRunningSeconds, 0.5f);
  e->SwitchOff();
  EXPECT_EQ(e->timeRunningSeconds, 0.25f);
  EXPECT_EQ(log.Count(EFEFFECTCALLBACKREASON_SHUTDOWN), 1);
  // Now the phase may end, and the third SwitchOff below meets a finished effect: the clock is at
  // resetTime again, with no new announcement.
  e->windDown = true;
  Step(e, 1);
  ASSERT_TRUE(e->Flag(FEFFECTFLAG_FINISHED));
  e->SwitchOff();
  EXPECT_EQ(log.Count(EFEFFECTCALLBACKREASON_SHUTDOWN), 1) << "nor on a finished effect";
  EXPECT_EQ(e->timeRunningSeconds, 0.25f);
}

TEST_F(Effects, SwitchOnStartsAFinishedEffectAndLetsARunningOneRunOn) {
  WindingDownEffect* e = Running<WindingDownEffect>(10.0f);
  e->resetTime = 0.5f;
  EXPECT_EQ(log.Count(EFEFFECTCALLBACKREASON_START), 1) << "a new effect starts finished";
  Step(e, 60);
  // windDown stays false, so the SwitchOn that follows finds the effect still shutting down, not
  // finished. That is why START is not announced again.
  e->SwitchOff();
  e->SwitchOn();
  EXPECT_FALSE(e->Flag(FEFFECTFLAG_SHUTTINGDOWN)) << "back to running from the shut-down";
  EXPECT_EQ(e->timeRunningSeconds, 0.5f);
  e->SwitchOn();
  EXPECT_EQ(log.Count(EFEFFECTCALLBACKREASON_START), 1) << "running: nothing announced";
}

TEST_F(Effects, AnEffectThatDeletesItselfSaysSoUntilTheNextEffectUpdate) {
  // A second effect is needed because e is gone after its update and cannot clear the static
  // deleted flag itself. It has no callback, so the log holds e's reasons alone.
  CFWorldNodeEffect* other = Add(new ("File", 0, 0x1001) CFWorldNodeEffect(), "other");
  other->duration = 100.0f;
  other->SwitchOn();
  CFWorldNodeEffect* e = Running(0.1f, FEFFECTFLAG_DELETEWHENFINISHED);
  CFWorldNode* watched = e;
  // e must not be used once it has deleted itself. The registered pointer is set to null on
  // deletion, which lets the test see it without touching e.
  e->SetPtrToMe(&watched);
  CFWorldNode* plain = Add(new ("File", 0, 0x1001) CFWorldNodeAdvanced(EFWORLDNODETYPE_PROP, EFWORLDNODESUBTYPE_FIRST), "prop");
  // One step of 0.2 s outlasts the duration of 0.1 s, so a single Update goes through shut-down,
  // finish and deletion.
  CFSystem::deltaTSeconds = 0.2f;
  e->Update();
  EXPECT_EQ(CFWorldNodeEffect::deleted, 1);
  EXPECT_EQ(watched, nullptr) << "deleted in the same update";
  EXPECT_EQ(log.reasons, (std::vector<EFEffectCallbackReason>{EFEFFECTCALLBACKREASON_START, EFEFFECTCALLBACKREASON_SHUTDOWN,
                                                               EFEFFECTCALLBACKREASON_FINISH, EFEFFECTCALLBACKREASON_DELETED}));
  plain->Update();
  EXPECT_EQ(CFWorldNodeEffect::deleted, 1) << "other nodes leave it";
  other->Update();
  EXPECT_EQ(CFWorldNodeEffect::deleted, 0);
}

TEST_F(Effects, ARestartingEffectWaitsHiddenAndAnnouncesItsRestart) {
  CFWorldNodeEffect* e = Running(1.0f, FEFFECTFLAG_RESTART);
  e->restartTime = 2.0f;
  // Quarter seconds are exact in binary, so rounding cannot shift the step in which the effect
  // ends: it still runs after four steps and has finished after the fifth.
  Step(e, 4, 0.25f);  // 1 s
  EXPECT_FALSE(e->Flag(FEFFECTFLAG_FINISHED));
  Step(e, 1, 0.25f);
  EXPECT_TRUE(e->Flag(FEFFECTFLAG_WAITINGTORESTART));
  EXPECT_FALSE(e->nodeFlags.visible);
  EXPECT_TRUE(e->nodeFlags.enabled) << "still updated, so it can restart";
  Step(e, 7, 0.25f);  // 1.75 s since the finish
  EXPECT_TRUE(e->Flag(FEFFECTFLAG_WAITINGTORESTART));
  EXPECT_EQ(log.Count(EFEFFECTCALLBACKREASON_START), 1);
  Step(e, 2, 0.25f);  // the clock passes 2 s
  EXPECT_FALSE(e->Flag(FEFFECTFLAG_WAITINGTORESTART | FEFFECTFLAG_FINISHED));
  EXPECT_TRUE(e->nodeFlags.visible);
  EXPECT_EQ(log.Count(EFEFFECTCALLBACKREASON_START), 2);
}

TEST_F(Effects, ARestartCanComeDuringTheShutDownPhase) {
  WindingDownEffect* e = Running<WindingDownEffect>(1.0f, FEFFECTFLAG_RESTART);
  // The restart time is shorter than the phase, which would never end by itself here because
  // windDown stays false. Only the restart can bring the effect back to running.
  e->restartTime = 0.5f;
  Step(e, 5, 0.25f);
  ASSERT_TRUE(e->Flag(FEFFECTFLAG_SHUTTINGDOWN));
  Step(e, 3, 0.25f);  // the clock of the shut-down passes 0.5 s
  EXPECT_FALSE(e->Flag(FEFFECTFLAG_SHUTTINGDOWN | FEFFECTFLAG_FINISHED));
  EXPECT_EQ(log.Count(EFEFFECTCALLBACKREASON_START), 1) << "enabled and not waiting: not announced";
}

TEST_F(Effects, TheRecordSetsTheFlagsTimingAndOneParameterBlock) {
  // The text and the binary form of the record must give the same result.
  for (bool binary : {false, true}) {
    CFWorldNodeEffect* e = Add(new ("File", 0, 0x1001) CFWorldNodeEffect(), "effect");
    qftools::EffectRecordDesc d;
    // A value of 3 shows that a non-zero number other than 1 also sets the flag.
    d.neverEnding = 3, d.restart = 0, d.deleteWhenFinished = 1;
    d.duration = 2.5f, d.startTime = 0.75f, d.restartTime = 4.0f;
    // The class has to be on the node before parsing, as the parameter block is made from it.
    e->entityClass = frGetEntityClass(bkStringLwrCRC("DefaultParticleSystem", 0), 0);
    ParseEffect(e, d, {}, binary);
    EXPECT_TRUE(e->Flag(FEFFECTFLAG_NEVERENDING));
    EXPECT_FALSE(e->Flag(FEFFECTFLAG_RESTART));
    EXPECT_TRUE(e->Flag(FEFFECTFLAG_DELETEWHENFINISHED));
    EXPECT_TRUE(e->Flag(FEFFECTFLAG_FINISHED));
    EXPECT_EQ(e->duration, 2.5f);
    EXPECT_EQ(e->resetTime, 0.75f);
    EXPECT_EQ(e->timeRunningSeconds, 0.75f);
    EXPECT_EQ(e->restartTime, 4.0f);
    EXPECT_EQ(e->noofParmBlocks, 1);
    ASSERT_NE(e->entityClass, nullptr);
    EXPECT_EQ(e->parmBlock.parameters, e->entityClass);
    EXPECT_EQ(e->entityClass->refCount, 3) << "the table's, the node's and the block's";
    // Deleted in each pass, so that the first node's references do not add to the count of 3
    // expected in the second.
    e->Delete();
  }
}

TEST_F(Effects, AFailedLoadLeavesNoParameterBlock) {
  CFWorldNodeEffect* e = Add(new ("File", 0, 0x1001) CFWorldNodeEffect(), "effect");
  // With a class present, a missing block can only come from the failed status.
  e->entityClass = frGetEntityClass(bkStringLwrCRC("DefaultParticleSystem", 0), 0);
  qftools::WorldScript s;
  qftools::WriteNodeRecord(s, {});
  qftools::WriteAdvancedRecord(s, qftools::AdvancedRecordDesc());
  qftools::WriteEffectRecord(s, {});
  const std::string text = s.Text();
  world->fSetData(text.data(), (unsigned int)text.size());
  world->binaryFile = 0;
  // The records themselves are well formed; the failure is set by hand before the node is parsed.
  world->parseStatus = EFPARSESTATUS_FAILED;
  e->ParseNode(world);
  EXPECT_EQ(e->noofParmBlocks, 0);
  EXPECT_EQ(e->parmBlock.parameters, nullptr);
}

TEST_F(Effects, EnabledEffectsStartOnLoadAtTheirStartClock) {
  CFWorldNodeEffect* e = Add(new ("File", 0, 0x1001) CFWorldNodeEffect(), "effect");
  e->resetTime = 0.5f;
  e->callback = CallbackLog::Hook, e->callbackContext = &log;
  // Nothing here calls SwitchOn, so the START in the log comes from the fixup.
  e->PostLoadFixup(world, fLastFixupPassNumber);
  EXPECT_TRUE(e->nodeFlags.enabled);
  EXPECT_FALSE(e->Flag(FEFFECTFLAG_FINISHED));
  EXPECT_EQ(e->timeRunningSeconds, 0.5f);
  EXPECT_EQ(log.Count(EFEFFECTCALLBACKREASON_START), 1);
}

TEST_F(Effects, ParameterBlocksBlendOneIntoTheNext) {
  CFWorldNodeEffect* e = Add(new ("File", 0, 0x1001) CFWorldNodeEffect(), "effect");
  e->duration = 100.0f;
  e->SwitchOn();
  // The blended values are written into this object; a and b are the sources.
  auto* current = Tune<CECDefaultParticleSystem>(e);
  auto* a = new ("File", 0, 0x1001) CECDefaultParticleSystem();
  auto* b = new ("File", 0, 0x1001) CECDefaultParticleSystem();
  a->speed = 0.0f, b->speed = 10.0f;
  // Each time is how long the blend from that block to the next takes: 1 s from a to b, then 2 s
  // from b back to a.
  _TFEffectParmBlock blocks[2] = {{a, 1.0f}, {b, 2.0f}};
  e->blendParms = (_TFEffectParmBlock*)bkHeapAlloc(sizeof blocks, "File", 0, 0x2001);
  memcpy(e->blendParms, blocks, sizeof blocks);
  e->noofParmBlocks = 2;
  // The clock is at 0.5 of 1 s, so the speed is 0 + 10 * 0.5 = 5.
  Step(e, 2, 0.25f);
  EXPECT_FLOAT_EQ(current->speed, 5.0f) << "half way from block 0 to block 1";
  Step(e, 3, 0.25f);  // past block 0's second: the clock starts again at 0 in block 1
  EXPECT_EQ(e->currParmBlock, 1);
  // The overshoot of 0.25 s is not carried into block 1; otherwise the speed would already be
  // 8.75, the value the next step reaches.
  EXPECT_FLOAT_EQ(current->speed, 10.0f);
  Step(e, 1, 0.25f);  // and blends from block 1 back to block 0
  EXPECT_FLOAT_EQ(current->speed, 10.0f - 10.0f * 0.25f / 2.0f);
  a->Release();  // block 0 is the node's own class in a copy; here the test holds it
  // Cleared so that the node keeps no pointer to a reference the test has given back.
  e->blendParms[0].parameters = nullptr;
}

TEST_F(Effects, ACopyStartsFinishedAndSharesASingleBlock) {
  CFWorldNodeEffect* e = Add(new ("File", 0, 0x1001) CFWorldNodeEffect(), "template");
  e->duration = 3.0f, e->restartTime = 1.5f, e->resetTime = 0.25f;
  // Shutting down but not finished: the copy must drop the first state and take on the second,
  // while the restart setting is kept.
  e->effectFlags = FEFFECTFLAG_RESTART | FEFFECTFLAG_SHUTTINGDOWN;
  Tune<CECDefaultParticleSystem>(e);
  CFWorldNodeEffect* copy = Add(new ("File", 0, 0x1001) CFWorldNodeEffect(), "copy");
  copy->entityClass = e->entityClass;
  // The copy holds a reference of its own, taken before replication because its single block is to
  // point at this class.
  copy->entityClass->AddRef();
  e->fReplicateNodeData(copy);
  EXPECT_EQ(copy->effectFlags, FEFFECTFLAG_RESTART | FEFFECTFLAG_FINISHED);
  EXPECT_EQ(copy->duration, 3.0f);
  EXPECT_EQ(copy->restartTime, 1.5f);
  EXPECT_EQ(copy->timeRunningSeconds, 0.25f);
  EXPECT_EQ(copy->resetTime, 0.0f);
  EXPECT_EQ(copy->parmBlock.parameters, copy->entityClass);
  EXPECT_EQ(copy->blendParms, nullptr);
}

}  // namespace
