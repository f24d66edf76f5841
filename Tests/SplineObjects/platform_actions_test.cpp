// The platforms' script actions and conditions under their registered names: kind checks, activation,
// resets, reversal, timing, teleports and completion.
#include "LevelObjects/CPropMotionVectorPlatform.h"
#include "LevelObjects/CPropSplinePlatform.h"
#include "LevelObjects/CPropSprintBlock.h"
#include "LevelObjects/CPropTemporaryPlatform.h"
#include "spline_support.h"

namespace {

using namespace splinetest;
using gametest::Nd;

// Offers three kinds of target: a spline platform, a plain platform and a crate that is no
// platform. The path's knots lie 100 apart along x, so knot k is at distance 100k, while the other
// spline runs along z, so a position tells which one is in use.
class PlatformActions : public SplineTest {
 protected:
  void SetUp() override {
    SplineTest::SetUp();
    path = NewSpline("path", {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}});
    other = NewSpline("other", {{0, 0, 500}, {0, 0, 900}});
    spline = Platform<CPropSplinePlatform, CECSplinePlatform>("spline platform");
    CECSplinePlatform& ec = *Class<CECSplinePlatform>(spline);
    // The class names its spline by crc, so the path is created first and the settings are filled
    // in before FixUp, which turns them into the platform's live state.
    ec.spline.nodeCrc = path->crc;
    ec.splineMode = EPSEEVALSPLINELOOPMODE_CLAMP;
    ec.speed = 500.0f;
    FixUp(spline);
    Move(spline);
    plain = Platform<CPropPlatform>("plain platform");
    FixUp(plain);
    crate = Prop<CPropGameObject>("crate");
  }
  CSplineBase* path = nullptr;
  CSplineBase* other = nullptr;
  CPropSplinePlatform* spline = nullptr;
  CPropPlatform* plain = nullptr;
  CPropGameObject* crate = nullptr;
};

TEST_F(PlatformActions, EveryActionAndConditionIsRegisteredUnderItsName) {
  // Each name goes through the block table to its ident, then through the key made from that to
  // the registered function, so the table and the registration have to agree.
  for (const char* action : {"ActivatePlatform", "ResetPlatform", "Show Platform", "ContinueVectorPlatformMovement",
                             "ActivateTemporaryPlatform", "ReverseSplinePlatformDirection",
                             "TeleportSplinePlatformToSpline", "TeleportSplinePlatformToKnot",
                             "SetSplinePlatformSplineSpeed", "SetSplinePlatformSplineTime", "SetTargetFlightSpeed",
                             "SetNextSpline", "SetCatchupToPlayer", "EnableCatchup", "SetSplineTrackingSpeed",
                             "Staggered Activate"})
    EXPECT_NE(fFindSimpleAction(qftools::WsActionKey(qftools::WsFindBlockRow(action)->ident)), nullptr) << action;
  // Conditions are looked up in a registry separate from that of the actions.
  for (const char* condition : {"IsPlatformActive", "IsPlatformComplete", "IsVectorPlatformAtEndOfRun",
                                "IsSplinePlatformPastKnot", "IsPlatformAtEndOfSpline", "IsSprintBlockAtEndOfSpline"})
    EXPECT_NE(fFindSimpleFunction(qftools::WsActionKey(qftools::WsFindBlockRow(condition)->ident)), nullptr)
        << condition;
}

TEST_F(PlatformActions, ActivationResetAndShowActOnAnyPlatformAndIgnoreOtherNodes) {
  // Switching to the state it has, without a reset, changes nothing.
  spline->TelportToDistance(50.0f);
  // The distance of 50 set above is a marker: a reset would put it back to 0.
  RunAction(E("ActivatePlatform").Set("platform", {Nd("spline platform")}).Set("activate", {1}).Set("performReset", {0}));
  EXPECT_EQ(spline->m_fDistance, 50.0f);
  RunAction(E("ActivatePlatform").Set("platform", {Nd("spline platform")}).Set("activate", {0}).Set("performReset", {0}));
  EXPECT_EQ(Test(E("IsPlatformActive").Set("platform", {Nd("spline platform")})), 0);
  // The platform is off at this point, so this is a real change of state, and the reset that goes
  // with it returns the platform to the start of its path.
  RunAction(E("ActivatePlatform").Set("platform", {Nd("spline platform")}).Set("activate", {1}).Set("performReset", {1}));
  EXPECT_EQ(Test(E("IsPlatformActive").Set("platform", {Nd("spline platform")})), 1);
  EXPECT_EQ(spline->m_fDistance, 0.0f) << "activated with a reset";
  // A reset without the initial activation keeps the active state.
  plain->SetActiveState(0, 0, 0, 0);
  RunAction(E("ResetPlatform").Set("platform", {Nd("plain platform")}).Set("initialActivation", {0}));
  EXPECT_EQ(plain->m_xPlatformFlags.boActive, 0u);
  // With initialActivation set, the same reset switches the platform back on.
  RunAction(E("ResetPlatform").Set("platform", {Nd("plain platform")}).Set("initialActivation", {1}));
  EXPECT_EQ(plain->m_xPlatformFlags.boActive, 1u);
  RunAction(E("Show Platform").Set("platform", {Nd("plain platform")}).Set("show", {0}));
  EXPECT_EQ(plain->nodeFlags.visible, 0u);
  // Not a platform, or no node: nothing, and the conditions answer 0.
  crate->nodeFlags.visible = 1;
  // The crate was made visible just above, so an action that failed to check the kind would show
  // up as a cleared flag.
  RunAction(E("Show Platform").Set("platform", {Nd("crate")}).Set("show", {0}));
  EXPECT_EQ(crate->nodeFlags.visible, 1u);
  // No node has this name, so the action gets no platform to work on and must return without
  // touching one.
  RunAction(E("ActivatePlatform").Set("platform", {Nd("nobody")}).Set("activate", {1}).Set("performReset", {1}));
  EXPECT_EQ(Test(E("IsPlatformActive").Set("platform", {Nd("crate")})), 0);
  EXPECT_EQ(Test(E("IsPlatformAtEndOfSpline").Set("platform", {Nd("plain platform")})), 0) << "not a spline platform";
  EXPECT_EQ(Test(E("IsVectorPlatformAtEndOfRun").Set("platform", {Nd("plain platform")})), 0);
  // Each condition checks for its own kind: even a spline platform gets 0 when asked about as a
  // sprint block.
  EXPECT_EQ(Test(E("IsSprintBlockAtEndOfSpline").Set("sprintBlock", {Nd("spline platform")})), 0);
}

TEST_F(PlatformActions, ReversalAndTimingLeaveEasedPlatformsAlone) {
  RunAction(E("ReverseSplinePlatformDirection").Set("platform", {Nd("spline platform")}).Set("forwards", {0}));
  EXPECT_EQ(spline->m_xFlags.m_boForwardDirection, 0u);
  // Time control is switched on directly, because the class in SetUp gives a speed and no time.
  spline->m_xFlags.m_boTimeControlled = 1;
  spline->m_fSplineTime = 4.0f, spline->m_fTravelTime = 1.0f;
  // The travel time is scaled with the run: 1 s of 4 is a quarter, so in a run of 8 s it becomes 2
  // s and the platform does not jump.
  RunAction(E("SetSplinePlatformSplineTime").Set("platform", {Nd("spline platform")}).Set("time", {8.0}));
  EXPECT_EQ(spline->m_fTravelTime, 2.0f) << "the same place in the run";
  EXPECT_EQ(spline->m_fSplineTime, 8.0f);
  // With an old run of 0 s there is no fraction to carry over, as it would mean dividing by zero.
  // The new time is taken and the travel time left as it is.
  spline->m_fSplineTime = 0.0f;
  RunAction(E("SetSplinePlatformSplineTime").Set("platform", {Nd("spline platform")}).Set("time", {3.0}));
  EXPECT_EQ(spline->m_fTravelTime, 2.0f) << "a run of no time keeps its travel time";
  EXPECT_EQ(spline->m_fSplineTime, 3.0f);
  // A non-zero acceleration share makes the platform an eased one. Reversal and timing are then
  // refused, so the direction stays at the 0 set at the top and the time at 3.
  spline->m_fAccelerationPercent = 0.2f;
  RunAction(E("ReverseSplinePlatformDirection").Set("platform", {Nd("spline platform")}).Set("forwards", {1}));
  RunAction(E("SetSplinePlatformSplineTime").Set("platform", {Nd("spline platform")}).Set("time", {6.0}));
  EXPECT_EQ(spline->m_xFlags.m_boForwardDirection, 0u) << "eased: ignored";
  EXPECT_EQ(spline->m_fSplineTime, 3.0f);
  // Speed is not covered by that refusal: an eased platform still takes a new one.
  RunAction(E("SetSplinePlatformSplineSpeed").Set("platform", {Nd("spline platform")}).Set("speed", {77.0}));
  EXPECT_EQ(spline->m_fSpeed, 77.0f);
}

TEST_F(PlatformActions, TeleportsTakeTheScriptsSettingsWithThePercentagesAsTheyStand) {
  // Both "use settings" switches are 0, so the loop mode, time and percentages must come from the
  // script's own arguments.
  RunAction(E("TeleportSplinePlatformToSpline")
                .Set("platform", {Nd("spline platform")})
                .Set("spline", {Nd("other")})
                .Set("knot", {0})
                .Set("useCurrentSplineSettings", {0})
                .Set("usePlatformsOrginalSettings", {0})
                .Set("splineType", {(double)EPSEEVALSPLINELOOPMODE_LOOP})
                .Set("brokenLoopSpline", {0})
                .Set("useSplineOrientation", {0})
                .Set("orientationType", {0})
                .Set("flipMeshDirection", {0})
                .Set("useSplineTime", {1})
                .Set("time", {5.0})
                .Set("accelerationPercent", {0.25})
                .Set("decelerationPercent", {0.5})
                .Set("speed", {10.0}));
  EXPECT_EQ(spline->m_pxSpline, other);
  EXPECT_EQ(spline->m_eSplineMode, EPSEEVALSPLINELOOPMODE_LOOP);
  // Scripts pass these as fractions: 0.25 is stored as 0.25.
  EXPECT_EQ(spline->m_fAccelerationPercent, 0.25f) << "not divided by 100";
  EXPECT_EQ(spline->m_fDecelerationPercent, 0.5f);
  EXPECT_EQ(spline->m_fSplineTime, 5.0f);
  // The transform is read only after a Move, which places the platform at its new distance. Knot 0
  // of the other spline is at z = 500.
  Move(spline);
  EXPECT_EQ(spline->transform->position[2], 500.0f) << "at the new spline's start";
  // Back to the path with its own settings, at a knot.
  RunAction(E("TeleportSplinePlatformToSpline")
                .Set("platform", {Nd("spline platform")})
                .Set("spline", {Nd("path")})
                .Set("knot", {1})
                .Set("useCurrentSplineSettings", {1})
                .Set("usePlatformsOrginalSettings", {1})
                .Set("splineType", {0})
                .Set("brokenLoopSpline", {0})
                .Set("useSplineOrientation", {0})
                .Set("orientationType", {0})
                .Set("flipMeshDirection", {0})
                .Set("useSplineTime", {0})
                .Set("time", {0.0})
                .Set("accelerationPercent", {0.0})
                .Set("decelerationPercent", {0.0})
                .Set("speed", {0.0}));
  // The mode and speed are those of the platform's class again, although the script passed a speed
  // of 0. Only the knot is taken from the script: knot 1 is at distance 100.
  EXPECT_EQ(spline->m_eSplineMode, EPSEEVALSPLINELOOPMODE_CLAMP);
  EXPECT_EQ(spline->m_fSpeed, 500.0f);
  EXPECT_EQ(spline->m_fDistance, 100.0f);
  // Knot 2 is the path's last, so the platform is also at the end of its spline.
  RunAction(E("TeleportSplinePlatformToKnot").Set("platform", {Nd("spline platform")}).Set("knot", {2}));
  EXPECT_EQ(spline->m_fDistance, 200.0f);
  EXPECT_EQ(Test(E("IsPlatformAtEndOfSpline").Set("platform", {Nd("spline platform")})), 1);
  EXPECT_EQ(Test(E("IsSplinePlatformPastKnot").Set("platform", {Nd("spline platform")}).Set("knot", {1})), 1);
  // Being past a knot is strict: at 200 the platform is beyond knot 1 at 100, but only level with
  // knot 2.
  EXPECT_EQ(Test(E("IsSplinePlatformPastKnot").Set("platform", {Nd("spline platform")}).Set("knot", {2})), 0);
}

TEST_F(PlatformActions, APlatformStaysCompleteUntilActivatedAgain) {
  Class<CECSplinePlatform>(spline)->completionState = EPSEPLATFORM_COMPLETION_STATES_PAUSE;
  // SetUp has already fixed the platform up, so the live field is set along with the class.
  spline->m_eCompletionState = EPSEPLATFORM_COMPLETION_STATES_PAUSE;
  // The path is 200 units long at 500 units a second, which takes 0.4 s, or 20 frames at 50 a
  // second. Thirty steps leave a margin.
  for (int i = 0; i < 30; ++i) Step(spline);
  const auto complete = [this] { return Test(E("IsPlatformComplete").Set("platform", {Nd("spline platform")})); };
  EXPECT_EQ(complete(), 1);
  // Further steps show that completion is a lasting state and not a signal for a single frame.
  for (int i = 0; i < 10; ++i) Step(spline);
  EXPECT_EQ(complete(), 1);
  // performReset is 0, so it is the activation itself that clears the completion.
  RunAction(E("ActivatePlatform").Set("platform", {Nd("spline platform")}).Set("activate", {1}).Set("performReset", {0}));
  EXPECT_EQ(complete(), 0);
}

}  // namespace
