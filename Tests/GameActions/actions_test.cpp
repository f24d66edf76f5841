// The game's general-purpose script actions, each read from a script entry and run against the
// recording stand-ins: which operation it calls, in which order, with which values; and the cases
// where its node, its manager or its conditions make it do nothing.
#include <cmath>
#include <functional>

#include "../WorldRuntime/node_support.h"
#include "Enemies/CPropRoofTopBreakableWindow.h"
#include "FrontEnd/COverlayManager.h"
#include "LevelObjects/CPropProjectile.h"
#include "LevelObjects/CProjectileManager.h"
#include "FrontEnd/COverlayVariableInfo.h"
#include "bCollision/body.h"
#include "bCollision/collGeometry.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "qexp_PropDestructableObject.h"
#include "qexp_RotateNodeSafe.h"
#include "frRuntime/CFWorldNodeRoom.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/CFWorldNodeTrigger.h"
#include "Game/CGameOptions.h"
#include "Game/CQFController.h"
#include "frRuntime/CFWorldNodeController.h"
#include "script_support.h"
#include "qfscriptcalllog.h"

namespace {

using namespace gametest;
using qftools::WsActionEntry;
using worldtest::TestNode;

/// A prop with a body of its own (in no simulation), whose leaving and rejoining its simulation is noted.
class NotingSimObject : public CPropBase {
 public:
  // The body is a unit sphere at the origin; the fourth component of the centre is set to 1 after
  // the memset has zeroed the rest.
  NotingSimObject() {
    _TBCollisionSphere sphere;
    memset(&sphere, 0, sizeof sphere);
    sphere.position[3] = 1.0f;
    sphere.radius = 1.0f;
    // The sphere is a local of this constructor, so the geometry is asked to copy its data;
    // without that flag it would refer to stack memory that is gone once the constructor returns.
    _TBCollisionGeometry* g = bcCollisionGeometryCreate(nullptr, EBBODY_SPHERE, &sphere, 0.0f, nullptr, BGEOMFLAG_COPYDATA);
    const float at[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Marks the object as one simulated through its body. This is what sets it apart from the
    // plain crate in the tables: hiding or showing this one logs an exclusion call, the crate logs
    // none.
    simObjectType = EFSIMOBJECT_BODY;
    // The null first argument leaves the body outside any simulation, and the flag hands the
    // geometry over to the body, so nothing here keeps or frees it.
    body = bcBodyCreate(nullptr, g, nullptr, at, nullptr, BBODYFLAG_OWNSGEOMETRY, 0, nullptr);
  }
  // Only writes the log line and does not pass the call on to the base class, so the body never
  // really enters or leaves a simulation. The flag is logged as given: 1 to leave, 0 to rejoin.
  void ExcludeFromSimulation(int exclude) override {
    g_scriptCallLog.Add("CFWorldNode::ExcludeFromSimulation(%08X, %d)", ScriptLogNode(this), exclude);
  }
};

// One step of a table test: an entry to run, the exact log it must leave, and an optional check of
// state that the log cannot show.
struct ActionRow {
  // Only the name, the entry and the expected calls are required. The check and the running node
  // default to null, so a row that needs a running node but no check has to pass nullptr for the
  // check first.
  ActionRow(const char* w, const WsActionEntry& e, std::vector<std::string> c, std::function<void()> k = nullptr,
            CFWorldNode* node = nullptr)
      : what(w), entry(e), calls(std::move(c)), check(std::move(k)), runFor(node) {}
  const char* what;
  WsActionEntry entry;
  // Compared whole and in order. An empty list is therefore an expectation of its own: the action
  // must log no call.
  std::vector<std::string> calls;
  std::function<void()> check;  // what else the action must have changed
  // The node the action runs for, for entries that fall back on it when they name none; null runs
  // the action without one.
  CFWorldNode* runFor = nullptr;
};

// Puts one node of each kind the actions work on into the test world, each under a short name.
// Entries refer to the nodes by those names, so renaming one here breaks the rows that name it,
// and a misspelt name acts like a missing node.
class GameActions : public ScriptTest {
 protected:
  // The base class sets up first and tears down last, so the world that these nodes are added to
  // is there for as long as they are used.
  void SetUp() override {
    ScriptTest::SetUp();
    cannon = Add(new ("File", 0, 0x1001) CPropCannon(), "cannon");
    hazard = Add(new ("File", 0, 0x1001) CPropHazard(), "hazard");
    motion = Add(new ("File", 0, 0x1001) CPropMotionControlledObject(), "seesaw");
    mover = AddBare(new ("File", 0, 0x1001) CPropObjectMover(), "winch");
    // Both pointers lead to the same info object; the mover is given no second copy.
    mover->entityClass = mover->m_pxEntityInfo = new ("File", 0, 0x1001) CIECObjectMover();
    window = Add(new ("File", 0, 0x1001) CPropRoofTopBreakableWindow(), "window");
    // Breaking the window must attach this effect to it and start it; the "window" row looks for
    // exactly these two calls on "shatter".
    window->m_pxGlassShatterEffect = Add(new ("File", 0, 0x1001) RecordingEffect(), "shatter");
    tethered = Add(new ("File", 0, 0x1001) CPropTetheredEnemy(), "tethered");
    grunt = Add(new ("File", 0, 0x1001) CPropCharacter(), "grunt", {EFENTITYCLASSID_CHARACTER});
    // A known start for the damage row: 10 less 3.5 must leave 6.5.
    grunt->m_fHealth = 10.0f;
    crate = Add(new ("File", 0, 0x1001) CPropBase(), "crate");
    // This position turns up again in the log of the positional sounds as "1 2 3", so moving the
    // crate here changes those expected lines.
    Place(crate, 1, 2, 3);
    simCrate = Add(new ("File", 0, 0x1001) NotingSimObject(), "simcrate");
    lamp = AddBare(new ("File", 0, 0x1001) TestNode(), "lamp");
    cutscene = AddBare(new ("File", 0, 0x1001) CCutsceneCameraNode(), "cutscene");
    actor = AddBare(new ("File", 0, 0x1001) CRefPointCutsceneActor(), "actor");
    sparkle = Add(new ("File", 0, 0x1001) RecordingEffect(), "sparkle");
    landing = Add(new ("File", 0, 0x1001) CRefPointSplineTrigger(), "landing");
    // The value the jump pad test expects back as the player's place on the travel spline.
    landing->m_fSplineTime = 0.5f;
    group = AddBare(new ("File", 0, 0x1001) CFWorldNodeGroup(), "group");
    // The group borrows the fixture's array instead of having one of its own. Three slots are
    // declared, with 2 as the last one used and 3 as the first free one, so a walk over the group
    // has to pass the hole in the middle.
    group->nodePtrs = groupMembers;
    group->maxGroupItems = 3;
    group->lastUsedItem = 2;
    group->firstFreeItem = 3;
    // Slot 1 is left null on purpose: the group action must step over it and still reach the lamp
    // in slot 2.
    groupMembers[0] = simCrate;
    groupMembers[2] = lamp;
    // The game-information overlay, registered, its message shown with the tutorial texts on.
    info = AddInfoOverlay(options);
  }
  // Undoes SetUp from the outside in: the overlay is dropped and the borrowed array is taken back
  // from the group before the base class clears away the world.
  void TearDown() override {
    DropInfoOverlay(info);
    group->nodePtrs = nullptr;  // not the group's to free
    ScriptTest::TearDown();
  }
  // Runs the rows in the order given, against one world that is not reset in between. Only the
  // call log starts afresh for each row, so state left by one row is what the next one finds, and
  // reordering or removing rows can change later results.
  void RunTable(std::vector<ActionRow>& rows) {
    for (ActionRow& row : rows) {
      SCOPED_TRACE(std::string(row.entry.action) + ": " + row.what);
      g_scriptCallLog.Clear();
      RunAction(row.entry, row.runFor);
      // A mismatch is reported but does not stop the row, so its state check and the remaining
      // rows still run. The calls are compared before the check, which may therefore make logged
      // calls of its own.
      EXPECT_EQ(Calls(), row.calls);
      if (row.check) row.check();
    }
  }

  COverlayVariableInfo* info = nullptr;
  // Handed to the overlay in SetUp, so it has to last as long as the fixture does. The table test
  // declares a local of the same name for the pads, which hides this one there.
  CGameOptions options;
  CPropCannon* cannon = nullptr;
  CPropHazard* hazard = nullptr;
  CPropMotionControlledObject* motion = nullptr;
  CPropObjectMover* mover = nullptr;
  CPropRoofTopBreakableWindow* window = nullptr;
  CPropTetheredEnemy* tethered = nullptr;
  CPropCharacter* grunt = nullptr;
  CPropBase* crate = nullptr;
  NotingSimObject* simCrate = nullptr;
  TestNode* lamp = nullptr;
  CCutsceneCameraNode* cutscene = nullptr;
  CRefPointCutsceneActor* actor = nullptr;
  RecordingEffect* sparkle = nullptr;
  CRefPointSplineTrigger* landing = nullptr;
  CFWorldNodeGroup* group = nullptr;
  // Starts as all null, which is what makes slot 1 an empty one without any assignment.
  CFWorldNode* groupMembers[3] = {};
};

// Starts an entry for the named action, to which the parameters are then chained with Set and
// Text. A parameter that is not set keeps the entry's default, which many rows rely on.
WsActionEntry E(const char* action) { return WsActionEntry(action); }

// One long table over a single world. The inputs that rows share, such as the pads, the playing
// line of speech and the animation event, are prepared around the table and are in place before
// RunTable starts.
TEST_F(GameActions, EachActionCallsItsOperationsInOrderWithItsValues) {
  CPropMainCharacter* second = Add(new ("File", 0, 0x1001) CPropMainCharacter(), "second");
  // Fills the second character slot, so that the rumble row can show that one entry reaches both
  // pads.
  g_globalData.m_axMainCharacters[1] = second;
  // Both characters' pads, with vibration on.
  CGameOptions options;
  // Init comes before the vibration flag is set, so that it cannot overwrite the flag.
  options.Init();
  options.m_xCurrentOptions.m_uOptionsFlags.m_boVibration = 1;
  // The global points at a local of this test, so it is cleared again before the test ends.
  g_globalData.m_pxGameOptions = &options;
  CQFController pads[2];
  CFWorldNodeController padNodes[2];
  for (int i = 0; i < 2; ++i) padNodes[i].controller = &pads[i];
  player->m_pxController = &padNodes[0];
  second->m_pxController = &padNodes[1];
  // Checks that a pad got exactly one rumble carrying the values of the "both pads" row. The
  // entry's power is expected as the amplitude and its sustain of 1 as the decay; the motor number
  // is not among the values the row sets.
  auto rumbled = [&](int pad) {
    const CControllerRumble* r = static_cast<const CControllerRumble*>(pads[pad].m_xRumbleList.GetFirst());
    // A failed ASSERT here leaves only the lambda, not the test, but that is enough to keep the
    // reads below from going through a null pointer.
    ASSERT_NE(r, nullptr) << pad;
    EXPECT_EQ(pads[pad].m_xRumbleList.GetNumEntries(), 1);
    EXPECT_EQ(r->m_fAmplitude, 0.5f);
    EXPECT_EQ(r->m_fDuration, 2.0f);
    EXPECT_EQ(r->m_fAttack, 0.25f);
    EXPECT_EQ(r->m_fDecay, 1.0f);
    EXPECT_EQ(r->m_fDelay, 0.125f);
    EXPECT_EQ((int)r->m_eStyle, 3);
    EXPECT_EQ(r->m_nMotor, 1);
  };
  // Order matters in this table: "simcrate" is hidden, then shown through the group, then spawned,
  // and the crate must be hidden before the last row can show it again. Music volumes are given on
  // a scale of 0 to 255 and logged as fractions: 51 becomes 51/255 = 0.2, 128 becomes 0.501961,
  // and -30 is held at 0.
  std::vector<ActionRow> rows = {
      {"not a cutscene camera", E("PlayCutscene").Set("cutsceneCamera", {Nd("lamp")}).Set("transitionAfter", {1}), {},
       [&] { EXPECT_EQ(resident->m_pxCutsceneManager->m_cutsceneState, ECUTSCENESTATE_INACTIVE); }},
      {"cutscene", E("PlayCutscene").Set("cutsceneCamera", {Nd("cutscene")}).Set("transitionAfter", {1}), {},
       [&] {
         // The row before this one named a lamp and must have left the manager inactive, so the
         // state seen here comes from this entry alone.
         CCutsceneManager* cutscenes = resident->m_pxCutsceneManager;
         EXPECT_EQ(cutscenes->m_cameraNode, cutscene);
         EXPECT_EQ(cutscenes->m_cutsceneState, ECUTSCENESTATE_PLAYING) << "nothing to wait for";
         EXPECT_EQ(cutscenes->m_cutsceneFlags.boTransitionAfter, 1u);
       }},
      {"actor cut", E("CutsceneActorCut").Set("actor", {Nd("actor")}).Set("time", {1.25}), {},
       [&] { EXPECT_FLOAT_EQ(actor->m_actorCutting60ths, 1.25f); }},
      {"actor cut on another node", E("CutsceneActorCut").Set("actor", {Nd("grunt")}).Set("time", {1.25}), {}},
      {"next line without a cutscene conversation", E("NextCutsceneConversationLine"), {},
       [&] { EXPECT_FALSE(resident->m_pxConversationManager->m_xConversationFlags.boActive); }},
      {"cannon", E("FireCannonball").Set("cannon", {Nd("cannon")}), {"CFCameraContext::Wobble(15, 0.5, 2, 4)"}},
      {"hot range", E("SetHotColdNodeToTrack").Set("nodeToTrack", {Nd("crate")}).Set("hotRange", {12}).Set("startTracking", {1}),
       {}, [&] {
         const CHotOrColdManager* t = g_globalData.m_pxHotOrColdManager;
         // With no node tracked the comparison uses 0, so the row fails with a readable difference
         // instead of reading through null.
         EXPECT_EQ(t->m_pTrackingNode ? t->m_pTrackingNode->crc : 0u, N("crate"));
         EXPECT_EQ(t->m_fHotRange, 12.0f);
         EXPECT_EQ(t->m_fMaxRange, -1.0f) << "measured from the distance at the moment";
         EXPECT_EQ(t->m_bTracking, 1);
       }},
      {"tracking", E("StartHotColdTracking").Set("startTracking", {1}), {},
       [&] { EXPECT_EQ(g_globalData.m_pxHotOrColdManager->m_bTracking, 1); }},
      {"both pads",
       E("StartPadRumble").Set("power", {0.5}).Set("duration", {2}).Set("attack", {0.25}).Set("sustain", {1}).Set("delay", {0.125}).Set("style", {3}),
       {}, [&] {
         rumbled(0);
         rumbled(1);
       }},
      {"another character", E("DamageEntity").Set("target", {Nd("grunt")}).Set("damage", {3.5}),
       {}, [&] { EXPECT_EQ(grunt->m_fHealth, 6.5f); }},
      {"hazard", E("Make Hazardous").Set("hazard", {Nd("hazard")}).Set("hazardous", {0}).Set("followSpline", {0}), {},
       [&] {
         // The entry sets hazardous to 0, and both the flag and the state have to follow; a hazard
         // that is off but not idle would fail here.
         EXPECT_EQ(hazard->m_boHazardous, 0);
         EXPECT_EQ(hazard->m_eHazardState, EHAZARDSTATE_IDLE);
       }},
      {"objective", E("ShowHUDObjective").Set("hudObjective", {4}).Set("show", {1}), {},
       [&] { EXPECT_EQ(resident->m_pxOverlayManager->m_xHudObjectives[4].boActive, 1); }},
      {"a node that is no conversation", E("Start Conversation").Set("conversation", {Nd("lamp")}), {},
       [&] { EXPECT_FALSE(resident->m_pxConversationManager->m_xConversationFlags.boActive); }},
      {"hit", E("HitPlayer").Set("hitType", {2}).Set("force", {1, 2, 3}).Set("damage", {4}),
       {F("CPropMainCharacter::Hit(%08X, 2, 00000000, 1 2 3, none, 4)", N("player"))}},
      {"window", E("BreakRoofTopWindow").Set("window", {Nd("window")}), {F("CFWorldNode::MakeAttachment(%08X, %08X, 00000000, E0000000, none)", N("shatter"), N("window")), F("start(%08X)", N("shatter"))}},
      {"tethered", E("ExplodeTetheredEnemy").Set("target", {Nd("tethered")}), {},
       [&] { EXPECT_TRUE(tethered->m_boDefeated && !tethered->nodeFlags.enabled && !tethered->nodeFlags.visible); }},
      {"info text overlay",
       E("ShowGameInfoText").Set("infoString", {0x1, 0xAB}).Set("pauseGameplay", {0}).Set("displayForTime", {4}).Set("priority", {7}),
       {}, [&] {
         // Priority and display time must arrive on the overlay just as the entry gave them, 7 and
         // 4 seconds.
         EXPECT_EQ(info->m_nPriority, 7);
         EXPECT_EQ(info->m_nDisplayTime, 4.0f);
       }},
      {"info text paused", E("ShowGameInfoText").Set("infoString", {0x1, 0xAB}).Set("pauseGameplay", {1}),
       {"CFStreamHandler::PauseStreamGroup(music)", "CFStreamHandler::PauseStreamGroup(__speech__)",
        "CFStreamHandler::UnpauseStreamGroup(music)", "CFStreamHandler::UnpauseStreamGroup(__speech__)"},
       [&] {
         // The info page opens; it does not keep the audio paused.
         EXPECT_EQ(g_globalData.m_pxPauseMenu->m_eCurrentPage, EPAUSEMENUPAGE_INFO);
         // Closes the page so that the next rows do not start with the menu open. Whatever this
         // logs comes after the row's calls were compared and is cleared before the next row.
         g_globalData.m_pxPauseMenu->Deactivate(0);
       }},
      {"objective text set quietly", E("SetGameObjectiveText").Set("objectiveString", {0x1, 0xCD}).Set("showObjective", {0}), {},
       [&] { EXPECT_EQ(progress->m_unCurrentObjectiveTextCRC, 0xCDu); }},
      {"objective text shown", E("ShowGameObjectiveText").Set("pauseGameplay", {0}).Set("displayForTime", {3}),
       {}, [&] {
         // The entry sets no priority, so the 100 is the action's own value, unlike the 7 taken
         // from the entry in the info text row.
         EXPECT_EQ(info->m_nPriority, 100);
         EXPECT_EQ(info->m_nDisplayTime, 3.0f);
       }},
      {"objective text set and paused",
       E("SetGameObjectiveText").Set("objectiveString", {0x1, 0xEF}).Set("showObjective", {1}).Set("pauseGameplay", {1}),
       {"CFStreamHandler::PauseStreamGroup(music)", "CFStreamHandler::PauseStreamGroup(__speech__)"},
       [&] {
         // Unlike the info page, this one leaves the audio paused: the expected calls hold the two
         // pauses and no unpause until the page is closed below.
         EXPECT_EQ(g_globalData.m_pxPauseMenu->m_eCurrentPage, EPAUSEMENUPAGE_OBJECTIVES);
         g_globalData.m_pxPauseMenu->Deactivate(0);
       }},
      {"countdown", E("PerformCountdown"),
       {"CFStreamHandler::PauseStreamGroup(music)", "CFStreamHandler::PauseStreamGroup(__speech__)",
        F("CFSoundContext::PlaySound(%08X, 255, 00000000)", bkStringCRC("s_timer_03sec.wav", 0)),
        "CFStreamHandler::UnpauseStreamGroup(music)", "CFStreamHandler::UnpauseStreamGroup(__speech__)"},
       [&] {
         // The countdown beeps its "three" and leaves the level's audio running; this world has no
         // countdown text, so the page closes at once.
         EXPECT_EQ(g_globalData.m_pxPauseMenu->m_boActive, 0);
       }},
      {"fade in", E("Fade Screen").Set("fadeOut", {0}).Set("time", {2}), {}, [&] { EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEIN); }},
      {"fade out", E("Fade Screen").Set("fadeOut", {1}).Set("time", {2}), {}, [&] { EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEOUT); }},
      {"drive end", E("DrivingEndRace"), {}, [&] {
         // The race is marked as ended and the idle sound is let go in the same run, with no
         // update in between.
         EXPECT_EQ(Drive().m_boRaceEnded, 1);
         EXPECT_EQ(Drive().m_pxDrivingSoundManager->m_pxIdleSound, nullptr) << "the engine loops stopped";
       }},
      {"countdown flag", E("StartDrivingCountdown"), {}, [&] { EXPECT_EQ(Drive().m_boEnableCountdown, 1); }},
      {"checkpoint", E("DrivingReachCheckpoint").Set("timeBonus", {7}).Set("checkPointIndex", {1}).Set("finalCheckpoint", {0}),
       {gametest::F("CFSoundContext::PlaySound(%08X, 255, 00000000)", bkStringCRC("s_hr_checkpoint.wav", 0))}, [&] {
         // Reaching checkpoint 1 makes 2 the next one to expect, and the time bonus of 7 is kept
         // as the last time received.
         EXPECT_EQ(Drive().m_pxCheckpointTimer->m_nNextCheckNumber, 2);
         EXPECT_EQ(Drive().m_pxCheckpointTimer->m_nLastReceivedTime, 7);
         EXPECT_TRUE(Drive().m_xDrivingMessageBitField.bCheckPoint);
       }},
      {"oil slick", E("DropOilSlick"), {}},
      {"smoke screen", E("DropSmokeScreen"), {}},
      {"speed-up", E("SpeedupPlayer").Set("duration", {4}).Set("velocityRaise", {1}).Set("accelerationRaise", {2}), {},
       [&] {
         // Stops this check if no boost was made, since the lines below read through the pointer.
         ASSERT_NE(Drive().m_pxSpeedBoost, nullptr);
         EXPECT_EQ(Drive().m_pxSpeedBoost->m_fDuration, 4.0f);
         EXPECT_EQ(Drive().m_pxSpeedBoost->m_fMaxVelFactor, 1.0f);
         EXPECT_EQ(Drive().m_pxSpeedBoost->m_fAccelFactor, 2.0f);
       }},
      {"car stopped", E("ZeroCarVelocity"), {}, [&] {
         // The speed is held in two places, the driving state and the player's moving transform.
         // Both must be zero, or the car would go on by the other one.
         EXPECT_EQ(Drive().m_fVelocity, 0.0f);
         EXPECT_EQ(player->movingTransform->velocityPer60th[0], 0.0f);
       }},
      {"music", E("PlayMusicStream").Set("track", {0x7A}).Set("fadeTime", {2}).Set("subStreamVolume1", {255}).Set("subStreamVolume3", {51}).Set("subStreamVolume4", {128}),
       {"CFStreamHandler::PlayStream(0000007A, music, 1, 2, 2, 1)", "CFStreamHandler::SetStreamVolume(#0, 1, 0, 0)",
        "CFStreamHandler::SetStreamVolume(#0, 0, 1, 0)", "CFStreamHandler::SetStreamVolume(#0, 0.2, 2, 0)",
        "CFStreamHandler::SetStreamVolume(#0, 0.501961, 3, 0)"},
       [&] { EXPECT_EQ(music->m_unCurrentTrackCRC, 0x7Au); }},
      {"sub-stream", E("SetMusicSubStreamVolume").Set("volume", {51}).Set("streamId", {2}).Set("fadeTime", {0.5}),
       {"CFStreamHandler::SetStreamVolume(#0, 0.2, 2, 0.5)"}, [&] { EXPECT_FLOAT_EQ(music->m_fCurrentStreamVolumes[2], 0.2f); }},
      {"sub-stream below 0", E("SetMusicSubStreamVolume").Set("volume", {-30}).Set("streamId", {1}),
       {"CFStreamHandler::SetStreamVolume(#0, 0, 1, 0)"}, [&] { EXPECT_EQ(music->m_fCurrentStreamVolumes[1], 0.0f); }},
      {"stop speech", E("StopSpeech").Set("speechId", {0x2, 0x51}), {"CFStreamHandler::StopStream(#1, 0)"},
       [&] { EXPECT_FALSE(resident->m_pxSpeechManager->IsSpeechPlaying(0x51) && resident->m_pxSpeechManager->m_xFlags.boSpeechPlaying); }},
      {"sound at a node",
       E("PlaySound3DExtendedDistance").Set("soundName", {0x3, 0x99}).Set("nodeName", {Nd("crate")}).Set("volume", {200})
           .Set("isTracking", {1}).Set("bypassEffects", {1}).Set("minDistance", {5}).Set("maxDistance", {50}).Set("minPitchShift", {9}),
       {"CFSoundContext::PlaySoundPositional(00000099, 200, 1 2 3, 5, 50, 18000000)"}},
      {"sound without a node", E("PlaySound3DExtendedDistance").Set("soundName", {0x3, 0x99}).Set("volume", {100}).Set("bypassEffects", {1}),
       {"CFSoundContext::PlaySound(00000099, 100, 00000200)"}},
      {"sound at the animated node", E("PlaySound3DExtendedDistance").Set("soundName", {0x3, 0x98}).Set("nodeName", {0xDC26D74A}),
       {"CFSoundContext::PlaySoundPositional(00000098, 0, 1 2 3, 0, 0, 00000000)"}},
      {"rumble", E("SpawnPickups").Set("offset", {0, 1, 0}).Set("type", {3}).Set("outForce", {2}).Set("upForce", {4}).Set("amount", {5}),
       {}, nullptr, crate},  // the real manager: no spawnable kind here, nothing thrown
      {"pickups along a velocity",
       E("SpawnPickups").Set("spawningObject", {Nd("crate")}).Set("offset", {1, 0, 0}).Set("type", {1}).Set("inDirection", {1})
           .Set("spawnVelocity", {0, 5, 0}).Set("amount", {2}),
       {}},
      {"lock the motion object", E("LockMotionControlledObject").Set("object", {Nd("seesaw")}).Set("lockObject", {1}), {},
       [&] { EXPECT_EQ(motion->m_unControlFlags.unAllFlags, 0x04000000u) << "boLocked, the sixth flag"; }},
      {"lock the mover", E("LockObjectMover").Set("object", {Nd("winch")}).Set("lockObject", {1}), {},
       [&] { EXPECT_EQ(mover->m_boLock, 1); }},
      {"unlock the mover", E("LockObjectMover").Set("object", {Nd("winch")}).Set("lockObject", {0}), {}, [&] {
         // The row before locked the mover, so the 0 here shows a real change.
         EXPECT_EQ(mover->m_boLock, 0);
         EXPECT_EQ(mover->m_boUnLockUpdate, 0) << "the movement update it asked for ran and used it";
         EXPECT_EQ(mover->m_fRewindDelay, 0.0f);
       }},
      {"hide a simulation object", E("ShowAndActivateNode").Set("targetNode", {Nd("simcrate")}).Set("activate", {0}),
       {F("CFWorldNode::ExcludeFromSimulation(%08X, 1)", N("simcrate"))}, [&] {
         // Hiding clears both flags and takes the object out of its simulation; the exclusion call
         // is in the row's expected log.
         EXPECT_EQ(simCrate->nodeFlags.visible, 0u);
         EXPECT_EQ(simCrate->nodeFlags.enabled, 0u);
       }},
      {"hide one with nothing in a simulation", E("ShowAndActivateNode").Set("targetNode", {Nd("crate")}).Set("activate", {0}),
       {}, [&] { EXPECT_EQ(crate->nodeFlags.visible, 0u); }},
      {"a group, its empty slot skipped", E("ShowAndActivateGroup").Set("group", {Nd("group")}).Set("activate", {1}),
       {F("CFWorldNode::ExcludeFromSimulation(%08X, 0)", N("simcrate"))}, [&] {
         // Both members around the empty slot are shown, but only "simcrate" logs a call, since
         // the lamp has nothing in a simulation.
         EXPECT_EQ(simCrate->nodeFlags.visible, 1u);
         EXPECT_EQ(lamp->nodeFlags.visible, 1u);
         EXPECT_EQ(lamp->nodeFlags.enabled, 1u);
       }},
      {"spawned at the running node", E("SpawnNode").Set("spawnedNode", {Nd("simcrate")}).Set("spawnAtNode", {1}),
       {F("CFWorldNode::ExcludeFromSimulation(%08X, 0)", N("simcrate"))},
       [&] { EXPECT_EQ(simCrate->nextTransform->position[0], 7.0f) << "teleported to the lamp"; }, lamp},
      {"spawned, nothing in a simulation", E("SpawnNode").Set("spawnedNode", {Nd("crate")}), {},
       [&] { EXPECT_EQ(crate->nodeFlags.visible, 1u); }},
  };
  // Done before RunTable, although it stands below the rows: the spawn row runs for the lamp and
  // expects "simcrate" to end up at its x of 7.
  Place(lamp, 7, 8, 9);
  PlayEventAt(0, 0, 0, 0, 0, 0);
  // A line is playing on the stream handler's second slot, for "StopSpeech".
  CSpeechManager* speech = resident->m_pxSpeechManager;
  // The same id as in the "StopSpeech" row; that row expects the stream in slot 1, logged as "#1",
  // to be stopped.
  speech->m_unCurrentSpeechID = 0x51;
  speech->m_xFlags.boSpeechPlaying = 1;
  speech->m_pxSpeechStream = streams->Slot(1);
  CFActorResource owner(0, "owner", 0, 0);
  // Makes the crate the node behind the current animation event. The sound row for the animated
  // node names no node of the test, yet must play at the crate's position 1 2 3.
  owner.ownerNode = crate;
  eventInstance.feActorResourcePtr = &owner;
  RunTable(rows);
  // The pads, their nodes and the options are locals of this test, while the characters and the
  // global data outlive it, so the pointers are taken back here.
  player->m_pxController = second->m_pxController = nullptr;
  g_globalData.m_pxGameOptions = nullptr;
}

// Cases that need the world changed between two runs of the same action, which a table row cannot
// do. They run one after another in a single world, so each part puts back or clears what would
// disturb the next.
TEST_F(GameActions, NamedCases) {
  // DamageEntity leaves the first main character alone while the infinite-health bonus is on.
  player->m_fHealth = 5.0f;
  progress->m_boInfiniteHealth = 1;
  RunAction(E("DamageEntity").Set("target", {Nd("player")}).Set("damage", {2}));
  EXPECT_EQ(player->m_fHealth, 5.0f);
  EXPECT_TRUE(Calls().empty());
  // The same damage once more with the bonus off: 5 less 2 leaves 3, which shows that the bonus
  // and not the entry held the first hit back.
  progress->m_boInfiniteHealth = 0;
  RunAction(E("DamageEntity").Set("target", {Nd("player")}).Set("damage", {2}));
  EXPECT_EQ(player->m_fHealth, 3.0f);

  // PrepareWorldTransition for story mode only loads nothing outside it.
  WsActionEntry prepare = E("PrepareWorldTransition");
  // One entry is used for both runs, so the story mode flag is the only thing that differs between
  // them.
  prepare.Text("transitionWorld", "trans_a").Text("nextWorld", "level_b").Set("transitionType", {1}).Set("storyModeOnly", {1});
  CGameMode_TransitionWorld old("old", "", EPSETRANSITION_TYPE_LOADING, 0);
  g_globalData.m_pxTransitionWorld = &old;  // the new one waits for it: its names are kept
  g_globalData.m_uFlags.boStoryMode = 0;
  RunAction(prepare);
  // An empty name means nothing was put aside for a later transition, so the values checked after
  // the second run can only come from that run.
  EXPECT_STREQ(resident->m_xDeferredTransitionInfo.m_szTransitionName, "");
  g_globalData.m_uFlags.boStoryMode = 1;
  RunAction(prepare);
  EXPECT_STREQ(resident->m_xDeferredTransitionInfo.m_szTransitionName, "trans_a");
  EXPECT_STREQ(resident->m_xDeferredTransitionInfo.m_szNextLevelName, "level_b");
  EXPECT_EQ(resident->m_xDeferredTransitionInfo.m_eTransitionType, EPSETRANSITION_TYPE_DEFAULT);
  EXPECT_EQ(resident->m_xDeferredTransitionInfo.m_boFromFrontEnd, 0);

  g_scriptCallLog.Clear();
  // Acts on the transition world that is registered, which is still the old one, so the results
  // are read from its flags.
  RunAction(E("TransitionToNextWorld").Set("saveGame", {1}));
  EXPECT_EQ(old.m_uFlags.boSaveBeforeTransition, 1u) << "the preloaded transition world takes over, saving first";
  EXPECT_EQ(old.m_uFlags.boWaitingForLoadSave, 1u);
  EXPECT_EQ(old.m_uFlags.boFromMinigame, 0u);
  // The old world is a local, so the global must let go of it before the test returns.
  g_globalData.m_pxTransitionWorld = nullptr;
  // Emptying the queue leaves room for the last check, which expects the front end to be the only
  // mode queued.
  stack->actionQueueSize = 0;  // the old world's extraction

  RunAction(E("PrepareTransitionToCredits"));
  EXPECT_EQ(g_globalData.m_uFlags.boTransitionToCredits, 1u);
  EXPECT_EQ(g_globalData.m_uFlags.boCreditsFromInGame, 1u);
  RunAction(E("ExitToFrontend"));
  EXPECT_EQ(Queued(), std::vector<std::string>{"FullFrontEnd"});
}

// Each of the four parameters takes 0 to keep a group as it is, 1 to hold it and 2 to free it. A
// set bit means the group is free: game objects 0x80000000, enemies 0x40000000, the player
// 0x20000000, the spline manager 0x10000000. Holding the player alone thus turns 0xFFFFFFFF into
// 0xDFFFFFFF.
TEST_F(GameActions, HoldStatesKeepOrChangeEachGroup) {
  struct Case {
    const char* what;
    int gameObjects, player, enemies, splineManager;
    // The flags before and after the run. The fourth case starts from 0 and ends at 0x3FFFFFFF:
    // the player and spline manager bits are set, the two held groups stay clear, and the lower 28
    // bits come out set as well.
    unsigned int current, expected;
  } cases[] = {
      {"all as they are re-applies the flags", 0, 0, 0, 0, 0x5FFFFFFFu, 0x5FFFFFFFu},
      {"all as they are from all held", 0, 0, 0, 0, 0x0FFFFFFFu, 0x0FFFFFFFu},
      {"hold the player only", 0, 1, 0, 0, 0xFFFFFFFFu, 0xDFFFFFFFu},
      {"hold game objects and enemies, free the rest", 1, 2, 1, 2, 0x00000000u, 0x3FFFFFFFu},
      {"a value of no state acts as the current one", 7, -1, 2, 1, 0x7FFFFFFFu, 0x6FFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case sets its own start value, so the cases do not depend on one another.
    level->m_uUpdateFlags.allFlags = c.current;
    RunAction(E("SetHoldStates").Set("gameObjects", {(double)c.gameObjects}).Set("player", {(double)c.player})
                  .Set("enemies", {(double)c.enemies}).Set("splineManager", {(double)c.splineManager}));
    EXPECT_EQ(g_globalData.GetHoldStateFlags(), c.expected);
  }
  // Begins again with every bit set, since the last case above left the spline manager held.
  level->m_uUpdateFlags.allFlags = 0xFFFFFFFFu;
  RunAction(E("HoldPlayer").Set("hold", {1}));
  EXPECT_EQ(g_globalData.GetHoldStateFlags(), 0xDFFFFFFFu);
  // Releasing gives back the full value, so HoldPlayer changes the player's bit and no other.
  RunAction(E("HoldPlayer").Set("hold", {0}));
  EXPECT_EQ(g_globalData.GetHoldStateFlags(), 0xFFFFFFFFu);
}

// Runs one block several times, as an action that lasts for several frames is run, and ends each
// frame by hand.
TEST_F(GameActions, MoveNodeToPlaneMovesFrameByFrameUntilItCrossesAndFinishes) {
  CFWorldNodeTriggerPlane* plane = AddBare(new ("File", 0, 0x1001) CFWorldNodeTriggerPlane(), "floorplane");
  plane->plane = EFPLANEID_XZ;  // the side is the height
  // Approaches the plane from both sides, because crossing is a change of side and not just a fall
  // below it. With a start at 2.5 and whole steps the heights are 1.5, 0.5 and -0.5, so the crate
  // never lies exactly in the plane.
  for (float startY : {2.5f, -2.5f}) {
    SCOPED_TRACE(startY > 0 ? "already beyond the plane" : "below the plane");
    Place(crate, 0, startY, 0);
    const float v = startY > 0 ? -60.0f : 60.0f;  // one unit a frame towards the plane
    // The block is read once and kept for the whole loop: the finished flag lives in it, and
    // reading it afresh for each frame would lose what the action remembers.
    BlockPtr b = Read(E("MoveNodeToPlane").Set("node", {Nd("crate")}).Set("plane", {Nd("floorplane")}).Set("vector", {0, v, 0}).Set("temp", {255}));
    CFActionListEntry* e = static_cast<CFActionListEntry*>(b.get());
    int frames = 0;
    // The limit of ten only keeps the test from looping for ever if the action never finishes.
    for (; frames < 10; ++frames) {
      Run(b.get());
      // Tested before the position, since the run that finds the plane crossed finishes the action
      // without another step.
      if (e->flags.finished) break;
      // Velocity is given per second and applied per frame at 60 frames a second, so 60 moves the
      // crate by 1 in each run.
      EXPECT_EQ(crate->nextTransform->position[1], startY + (frames + 1) * (v / 60.0f));
      // Stands in for the end of the frame: the new placement becomes the current one, from which
      // the next run takes its step.
      crate->transform->CopyPlacement(crate->nextTransform);
    }
    EXPECT_EQ(frames, 3) << "moved three frames, finished on the fourth";
    EXPECT_EQ(e->flags.finished, 1u);
    const float at = crate->nextTransform->position[1];
    // A finished block that is run again must leave the crate alone.
    Run(b.get());
    EXPECT_EQ(crate->nextTransform->position[1], at) << "stays once crossed";
  }
  // Without a velocity or a plane it does nothing.
  Place(crate, 0, 1, 0);
  // The first entry has no vector, and the second names a lamp where a plane is needed. The
  // crate's height of 1 must survive both.
  RunAction(E("MoveNodeToPlane").Set("node", {Nd("crate")}).Set("plane", {Nd("floorplane")}).Set("temp", {255}));
  RunAction(E("MoveNodeToPlane").Set("node", {Nd("crate")}).Set("plane", {Nd("lamp")}).Set("vector", {0, 60, 0}));
  EXPECT_EQ(crate->nextTransform->position[1], 1.0f);
}

// Moves are stored as bits counted from the top: move n is 0x80000000 shifted right by n. Move 0
// is 0x80000000, move 31 is 1, and taking move 3 from 0xFFFFFFFF leaves 0xEFFFFFFF. Numbers
// outside 0 to 31 have no bit and must leave the flags as they are.
TEST_F(GameActions, GrantNewMove) {
  struct Case {
    const char* what;
    int move, enable;
    bool effect;
    unsigned int before, after;
    bool dance;  // the new-move dance plays as the player's custom overlay
    std::vector<std::string> calls;
    // Whether the run must write a message naming the action to the error output; only the two
    // moves out of range do.
    bool warns;
  } cases[] = {
      {"enable move 0 with an effect", 0, 1, true, 0, 0x80000000u, true,
       {F("CFWorldNode::MakeAttachment(%08X, %08X, %08X, 80000000, none)", N("sparkle"), N("player"), N("face")),
        F("start(%08X)", N("sparkle"))},
       false},
      {"enable move 31 without an effect", 31, 1, false, 0, 1u, true, {}, false},
      {"disable clears the bit silently", 3, 0, true, 0xFFFFFFFFu, 0xEFFFFFFFu, false, {}, false},
      {"a move above 31 does nothing", 32, 1, true, 0x1234u, 0x1234u, false, {}, true},
      {"a negative move does nothing", -1, 0, true, 0x1234u, 0x1234u, false, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_scriptCallLog.Clear();
    player->m_nMoveFlags = c.before;
    // Clears the dance left by the case before, and the step of the animation below lets the stop
    // take effect; otherwise "none" could not be told from a leftover overlay.
    player->m_pxCharacterAnimSystem->StopAllOverlayAnims(0.0f);
    playerActor.Play(1.0f);
    // Captured around the one run only, so that output from the preparation above cannot count as
    // a warning.
    testing::internal::CaptureStderr();
    // Cases without an effect pass the name 0, which stands for no node, so no attachment or start
    // may be logged.
    RunAction(E("Grant New Move").Set("effectToAttach", {c.effect ? (double)N("sparkle") : 0.0}).Set("move", {(double)c.move}).Set("enable", {(double)c.enable}));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(player->m_nMoveFlags, c.after);
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(playerActor.Overlay(EPSEOVERLAY_ANIM_ID_CUSTOM_SINGLE_OVERLAY), c.dance ? "in 0.1 out 0.1" : "none");
    if (c.dance) {
      // The overlay slot only tells that something plays; the segment's name hash shows that it is
      // the dance. Read only when a dance is expected, as the slot need not hold a node otherwise.
      EXPECT_EQ(player->m_pxCharacterAnimSystem->m_paxOverlayAnimTreeNode[EPSEOVERLAY_ANIM_ID_CUSTOM_SINGLE_OVERLAY]->segment->crc,
                N("qf_newmovedance"));
    }
    // Checked both ways: a warning that is missing and a warning that should not be there both
    // fail, with the captured text shown.
    EXPECT_EQ(log.find("Grant New Move") != std::string::npos, c.warns) << log;
  }
}

// The launch must store the start and end of the flight on the player and stop its other movement,
// all within a single run of the action.
TEST_F(GameActions, JumpPadLaunchAimsTheFlightAtTheLandingPoint) {
  playerClass->jumpPadEffect.nodePtr = sparkle;
  Place(player, 1, 2, 3);
  // Travel speed and horizontal velocity start above zero, so the zeros checked below show that
  // the launch cleared them.
  travel->SetSpeed(300.0f);
  player->m_fHorizVelocity = 5.0f;
  RunAction(E("JumpPadLaunch").Set("landNode", {Nd("landing")}).Set("blockBackwardMovement", {1}).Set("useCamera", {1}));
  EXPECT_EQ(Calls(), (std::vector<std::string>{F("start(%08X)", N("sparkle"))}));
  EXPECT_EQ(travel->m_fTValue, 0.5f) << "the travel jumps to the landing point's distance";
  EXPECT_EQ(travel->m_fSpeed, 0.0f);
  EXPECT_EQ(travel->m_fTargetSpeed, 0.0f);
  EXPECT_EQ(player->m_boLaunched, 1);
  EXPECT_EQ(player->m_fLandTime, 0.5f);
  EXPECT_EQ(player->m_vLaunchStartPos[2], 3.0f);
  EXPECT_EQ(player->m_vLaunchEndPos[1], 9.0f);
  EXPECT_FLOAT_EQ(player->m_vLaunchEndPos[2], 7.0f);
  // Height is left out: the player starts at z 3 and lands at z 7, a difference of 4, and with 3
  // along x this gives 5, although the landing point is also 7 units higher.
  EXPECT_FLOAT_EQ(player->m_fDistance, 5.0f) << "the flat distance (3, 4)";
  EXPECT_EQ(player->m_fHorizVelocity, 0.0f);
  EXPECT_EQ(player->m_boSaveMinimum, 1);
  EXPECT_EQ(player->m_boUseJumpCamera, 1);
}

// Runs the action first for a room that is not current and then for the current one. Only in the
// second case may the sectors' package flags change.
TEST_F(GameActions, RoomSectorsAreDeclaredAndAppliedToTheCurrentRoom) {
  CFWorldSector* east = new ("File", 0, 0x1001) CFWorldSector("East", nullptr, level);
  CFWorldSector* west = new ("File", 0, 0x1001) CFWorldSector("West", nullptr, level);
  west->sectorFlags.alwaysLoaded = 1;
  // The level is lent a local array in place of its own sectors, which has to be taken back before
  // the test returns.
  CFWorldSector* all[3] = {sector, east, west};
  level->sectors = all;
  level->noofSectors = 3;
  CFWorldNodeRoom* room = AddBare(new ("File", 0, 0x1001) CFWorldNodeRoom(), "hall");
  // The second sector is left out on purpose. The room's list must close the gap, holding east and
  // the fixture's sector in places 0 and 1 with a count of 2.
  WsActionEntry set = E("SetRoomSectors").Set("room", {Nd("hall")}).Set("sector1", {(double)east->crc}).Set("sector3", {(double)sector->crc});
  RunAction(set);
  EXPECT_EQ(room->noofSectorsNeeded, 2);
  EXPECT_EQ(room->sectorsNeeded[0], east);
  EXPECT_EQ(room->sectorsNeeded[1], sector);
  EXPECT_EQ(east->sectorFlags.packageNeeded, 0u) << "not the current room: nothing loaded";
  level->currentRoom = room;
  // Replaces the room's earlier list instead of adding to it: the count falls from 2 to 1, and the
  // sector dropped from the list is not marked as needed.
  RunAction(E("SetRoomSectors").Set("room", {Nd("hall")}).Set("sector2", {(double)east->crc}));
  EXPECT_EQ(room->noofSectorsNeeded, 1);
  EXPECT_EQ(east->sectorFlags.packageNeeded, 1u);
  EXPECT_EQ(sector->sectorFlags.packageNeeded, 0u);
  EXPECT_EQ(west->sectorFlags.packageNeeded, 1u) << "always loaded";
  // The level forgets the room and the sectors before the two made here are deleted, so that it is
  // not left with pointers to freed memory.
  level->currentRoom = nullptr;
  level->sectors = nullptr;
  level->noofSectors = 0;
  delete east;
  delete west;
}

TEST_F(GameActions, RotateNodeSafeTurnsTheNextOrientationAboutTheGivenAxes) {
  // A quarter turn about y, then about x, applied after (0) or before (1) the node's own quarter turn about z.
  const float h = 0.70710678f;
  crate->transform->orientation[0] = 0, crate->transform->orientation[1] = 0;
  crate->transform->orientation[2] = h, crate->transform->orientation[3] = h;
  // Both passes start from the same placement: the action writes the next transform and the
  // current one is never updated here, so the second turn does not pile up on the first.
  for (int local : {0, 1}) {
    SCOPED_TRACE(local ? "local axis" : "world axis");
    RunAction(E("RotateNodeSafe").Set("node", {Nd("crate")}).Set("rotation", {0, 90, 0}).Set("localAxis", {(double)local}));
    float r[4], expected[4], q[4];
    // The entry gives degrees and the maths library takes radians, so 90 becomes 1.5707963.
    bmVanillaEulerToQuatYXZ(r, 0, 1.5707963f, 0);
    // The order of the two factors is all that separates a local from a world axis; swapping them
    // would swap the two cases.
    if (local)
      bmVanillaQuatMultiply(q, r, crate->transform->orientation);
    else
      bmVanillaQuatMultiply(q, crate->transform->orientation, r);
    bmVanillaQuatNormApprox(expected, q);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(crate->nextTransform->orientation[i], expected[i]);
    // Two quarter turns about axes at right angles give a w of 0.7071 x 0.7071 = 0.5 in either
    // order. The sign is dropped because a quaternion and its negative are the same rotation.
    EXPECT_NEAR(fabsf(crate->nextTransform->orientation[3]), 0.5f, 0.01f) << "two quarter turns";
  }
}

// Takes away the managers and the first character, then runs entries that name nothing, an unknown
// node or a node of the wrong class. Each must return without a logged call.
TEST_F(GameActions, MissingNodesAndManagersMakeActionsDoNothing) {
  CGlobalData& g = g_globalData;
  g.m_axMainCharacters[0] = nullptr;
  g.m_pxPauseMenu = nullptr;
  g.m_pxScreenFade = nullptr;
  g.m_pxMusicHandler = nullptr;
  g.m_pxHotOrColdManager = nullptr;
  g.m_pxPickupManager = nullptr;
  g.m_pxProjectileManager = nullptr;
  resident->m_pxSpeechManager = nullptr;  // kept by the fixture's own pointer below
  CSpeechManager* speech = nullptr;
  const WsActionEntry entries[] = {
      E("FireCannonball").Set("cannon", {Nd("hazard")}),  // a node of another class
      E("FireCannonball").Set("cannon", {Nd("nothing")}),
      E("Make Hazardous").Set("hazard", {Nd("cannon")}),
      E("DamageEntity").Set("target", {Nd("crate")}).Set("damage", {1}),
      E("PlayCutscene"),
      E("CutsceneActorCut"),
      E("StartPadRumble"),
      E("HitPlayer"),
      E("JumpPadLaunch").Set("landNode", {Nd("landing")}),
      E("Grant New Move").Set("move", {1}).Set("enable", {1}),
      E("StartDrivingCountdown"),
      E("DrivingEndRace"),
      E("PerformCountdown"),
      E("ShowGameInfoText").Set("pauseGameplay", {1}),
      E("Fade Screen").Set("fadeOut", {1}),
      E("PlayMusicStream"),
      E("SetMusicSubStreamVolume"),
      E("StopSpeech"),
      E("SetHotColdNodeToTrack").Set("nodeToTrack", {Nd("crate")}),
      E("StartHotColdTracking"),
      E("SpawnPickups").Set("spawningObject", {Nd("crate")}),
      E("SpawnPSDSetPickups").Set("spawningObject", {Nd("crate")}),
      E("Fire Projectile").Set("targetPositionNode", {Nd("crate")}),
      E("ShowAndActivateNode").Set("targetNode", {Nd("nothing")}),
      E("ShowAndActivateGroup").Set("group", {Nd("crate")}),
      E("SpawnNode"),
      E("EvaluateConditionOnce").Set("conditionNode", {Nd("lamp")}),
      E("SetRoomSectors").Set("room", {Nd("lamp")}),
      E("LockObjectMover").Set("object", {Nd("seesaw")}),
      E("LockMotionControlledObject").Set("object", {Nd("winch")}),
      E("SetAudioPackages"),
      E("PerformNodeActionList").Set("node", {Nd("lamp")}),
      E("DebugMessageEcho").Text("message", "hello"),
      E("Revolution Controller Help").Set("animToPlay", {3}).Set("repeats", {2}),
      E("Revolution Controller Help Animation List").Set("fullscreen", {1}),
      E("PlaySpeech").Set("speechStringId", {1, 2}).Set("node", {Nd("lamp")}).Set("priority", {3}),
  };
  (void)speech;
  for (const WsActionEntry& e : entries) {
    SCOPED_TRACE(e.action);
    RunAction(e, nullptr);
    // The log is not cleared between entries, so one stray call makes the later ones fail too; the
    // first trace reported is the one to look at. The message reads the front of the list only
    // when the check has failed, so an empty list is no problem.
    EXPECT_TRUE(Calls().empty()) << Calls().front();
  }
  // The two lock entries each named the other's kind of object, so neither object may have
  // changed.
  EXPECT_EQ(motion->m_unControlFlags.unAllFlags, 0u);
  EXPECT_EQ(mover->m_boLock, 0);
  // The crate was named as a group to show, which it is not, so it must not have become visible.
  EXPECT_EQ(crate->nodeFlags.visible, 0u);
}

// A name that is not found when the block is read is not given up: the same blocks are run before
// and after the node is added. Once found, the node is kept in the block.
TEST_F(GameActions, LateNodesAreLookedUpByNameOnEveryRunUntilFound) {
  BlockPtr rotate = Read(E("RotateNodeSafe").Set("node", {Nd("latecomer")}).Set("rotation", {0, 0, 90}));
  BlockPtr sound = Read(E("PlaySound3DExtendedDistance").Set("soundName", {1, 0x77}).Set("nodeName", {Nd("latecomer")}));
  Run(rotate.get());
  Run(sound.get());
  // The rotation does nothing without its node, but the sound still plays, just without a
  // position.
  EXPECT_EQ(Calls(), std::vector<std::string>{"CFSoundContext::PlaySound(00000077, 0, 00000000)"});
  CPropBase* late = Add(new ("File", 0, 0x1001) CPropBase(), "latecomer");
  Place(late, 4, 5, 6);
  g_scriptCallLog.Clear();
  // The same blocks as before, not read again, so finding the node now is the work of the run
  // itself.
  Run(rotate.get());
  Run(sound.get());
  EXPECT_NE(late->nextTransform->orientation[2], 0.0f) << "turned once found";
  EXPECT_EQ(Calls(), std::vector<std::string>{"CFSoundContext::PlaySoundPositional(00000077, 0, 4 5 6, 0, 0, 00000000)"});
  EXPECT_EQ(static_cast<CFRotateNodeSafe*>(rotate.get())->node.nodePtr, late) << "kept";
}

TEST_F(GameActions, PickupsFromADestructiblePropsAttributes) {
  // Here the pickup settings come from the prop's own attributes and not from the script entry,
  // which has no offset, type or amount.
  CPropDestructionObject* barrel = AddBare(new ("File", 0, 0x1001) CPropDestructionObject(), "barrel");
  CECPropDestructableObject* attributes = new ("File", 0, 0x1001) CIECPropDestructableObject();
  attributes->spawnsPickups = 1;
  attributes->spawnOffset[1] = 1.0f;
  attributes->spawnPickupType = (EPSEPickupType)3, attributes->spawnAmount = 5, attributes->spawnOutForce = 2,
  attributes->spawnUpForce = 4;
  barrel->entityClass = attributes;
  Place(barrel, 10, 0, 0);
  // Names no spawning object, so the barrel is used as the node the action runs for; the entries
  // below name theirs instead.
  RunAction(E("SpawnPSDSetPickups"), barrel);
  EXPECT_EQ(Calls(), std::vector<std::string>{}) << "the real manager: no spawnable kind here, nothing thrown";
  g_scriptCallLog.Clear();
  // With the attribute off the barrel must spawn nothing, even though all its other pickup
  // settings are still filled in.
  attributes->spawnsPickups = 0;
  RunAction(E("SpawnPSDSetPickups").Set("spawningObject", {Nd("barrel")}));
  RunAction(E("SpawnPSDSetPickups").Set("spawningObject", {Nd("crate")}));  // not destructible
  EXPECT_TRUE(Calls().empty());
}

// Fires once from a named start node and once from an animation event, then checks the pool used,
// the owner, the place and the direction of each shot.
TEST_F(GameActions, ProjectilesFromANodeOrTheAnimationEventTowardsTheTarget) {
  // Pools of one of kinds 1 and 2 in the level's projectile manager.
  CProjectileManager* projectiles = level->m_pxProjectileManager;
  CPropProjectile* shots[2];
  // Slot and kind differ by one: slot 0 holds kind 1 and slot 1 holds kind 2, so a mix-up of the
  // two would launch the wrong shot.
  for (int slot = 0; slot < 2; ++slot) {
    shots[slot] = AddBare(new ("File", 0, 0x1001) CPropProjectile(), slot ? "shot2" : "shot1");
    CIECProjectile* c = new ("File", 0, 0x1001) CIECProjectile();
    c->projectilePSD.type = (EPSEProjectileType)(slot + 1);
    shots[slot]->entityClass = c;
    projectiles->m_apxProjectilePalette[slot] = shots[slot];
    projectiles->m_anMaxProjectilesOfType[slot] = 1;
    // The manager launches from its free list, so each shot has to be entered there as well as in
    // the palette.
    projectiles->m_axFreeProjectiles[slot].AddEntry(shots[slot], 1);
  }
  projectiles->m_nProjectilesTypes = 2;
  Place(crate, 0, 0, 10);
  Place(lamp, 0, 0, 0);
  RunAction(E("Fire Projectile").Set("startPositionNode", {Nd("lamp")}).Set("targetPositionNode", {Nd("crate")}).Set("projectileType", {2}));
  // The vector runs from the target back to the lamp, (0, 0, 0) less (0, 0, 10). The half turn
  // about y below then brings the facing round, and the product is what the shot's orientation
  // must equal.
  float facing[4], d[4] = {0, 0, -10, 0}, turned[4];
  const float halfTurnY[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  bmVanillaDirectionToQuat(facing, d, 0.0f);
  bmVanillaQuatMultiply(turned, halfTurnY, facing);
  CPropProjectile* two = shots[1];
  // The list a shot is in tells its state: being in the active list of slot 1 means that kind 2
  // was launched. An ASSERT, as the checks below make no sense for a shot that was not.
  ASSERT_EQ(two->m_list, &projectiles->m_axActiveProjectiles[1]) << "launched";
  EXPECT_EQ(two->m_pxOwner, lamp);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(two->transform->position[k], 0.0f);
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(two->nextTransform->orientation[k], turned[k]) << "along the facing";
  // Only the upper 16 bits are compared; the lower half is left open.
  EXPECT_EQ((unsigned int)two->collisionGroups & 0xFFFF0000u, PROJECTILE_ENEMY_GROUPS) << "not a player shot";
  // The next entry names no start node, so the shot has to start from this event: the values 0 1 0
  // and 5 0 0 come out as x 5 and y 1.
  PlayEventAt(0, 1, 0, 5, 0, 0);
  RunAction(E("Fire Projectile").Set("targetPositionNode", {Nd("crate")}).Set("projectileType", {1}), grunt);
  CPropProjectile* one = shots[0];
  ASSERT_EQ(one->m_list, &projectiles->m_axActiveProjectiles[0]);
  EXPECT_EQ(one->transform->position[0], 5.0f);
  EXPECT_EQ(one->transform->position[1], 1.0f);
  EXPECT_EQ(one->m_pxOwner, grunt) << "the running node fires";
  // Empties the active lists, so that the count below begins at zero and shows only what the last
  // entry launches.
  projectiles->DestroyAllProjectiles();
  // A named actor node on a target without an actor: nothing.
  RunAction(E("Fire Projectile").Set("startPositionNode", {Nd("lamp")}).Set("targetPositionNode", {Nd("crate")}).Set("targetPositionActorNode", {1, 0x55}));
  EXPECT_EQ(projectiles->m_axActiveProjectiles[0].GetNumEntries() + projectiles->m_axActiveProjectiles[1].GetNumEntries(), 0);
  // The count goes back to zero before the fixture is torn down, as the kinds were only put in for
  // this test.
  projectiles->m_nProjectilesTypes = 0;
}

// Packages 2, 5 and 6 are set and the others left empty; the mode must get three names in that
// order, with no gaps between them.
TEST_F(GameActions, AudioPackagesAreHandedOverInOrderWithoutTheEmptyOnes) {
  // Longer than a package name may be: of the 40 letters, 31 arrive.
  const std::string full(40, 'p');
  RunAction(E("SetAudioPackages").Text("package2", "forest").Text("package5", full).Text("package6", "birds"));
  EXPECT_EQ(Calls(), std::vector<std::string>{"CFMode_World::SetAudioPackages(forest, " + std::string(31, 'p') + ", birds)"});
  g_scriptCallLog.Clear();
  RunAction(E("SetAudioPackages"));
  EXPECT_TRUE(Calls().empty()) << "all empty: nothing";
}

}  // namespace
